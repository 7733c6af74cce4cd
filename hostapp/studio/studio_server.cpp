/*
 * Turns HTTP requests into calls on one StudioSession, and what they return into JSON or PNG
 * answers. The constructor makes the token and fills a route table keyed by method and path; the
 * HTTP server screens a request with the guard, and Answer looks up its handler. Handlers parse
 * their fields before they call the session to change or draw something. A field helper that
 * returns nothing has already written the 400 answer, so its caller just returns. Bind comes
 * before Url and Serve, because it fills in the address and port they depend on.
 */
#include "studio/studio_server.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>

#include "studio/page_assets.h"

namespace tintora::studio {
namespace {

void SendJson(HttpReply& response, const nlohmann::json& body, int status = 200) {
  response.status = status;
  // The session changes between requests, so a stored copy of an earlier answer would show a state
  // that is gone.
  response.SetHeader("Cache-Control", "no-store");
  // Names from the file system need not be UTF-8; they reach the page with
  // the bad bytes replaced rather than failing the answer.
  response.SetContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      "application/json");
}

// The failure carries its own HTTP status, so the session decides between, say, 409 and 500; the
// message goes to the page under "error".
void SendFailure(HttpReply& response, const Failure& failure) {
  SendJson(response, {{"error", failure.message}}, failure.status);
}

// A change's answer: the state after it, or why it failed.
void SendState(HttpReply& response, StudioSession& session, const Failure& failure) {
  // The change has already run when this is called, since it is the argument. State() then takes
  // the session's lock afresh, so the answer can already hold a change made by another request in
  // between.
  if (!failure.ok()) return SendFailure(response, failure);
  SendJson(response, session.State());
}

// The body is the bare PNG, so the numbers that belong to it travel as headers, the generation
// among them. All of them describe this picture, not the session at the time of sending.
void SendPicture(HttpReply& response, const Picture& picture) {
  response.SetHeader("Cache-Control", "no-store");
  response.SetHeader("X-Generation", std::to_string(picture.generation));
  response.SetHeader("X-Changed-Pixels", std::to_string(picture.changedPixels));
  response.SetHeader("X-Largest-Change", std::to_string(picture.largestChange));
  response.SetContent(picture.png, "image/png");
}

// A query or form field that must be there.
std::optional<std::string> Field(const HttpRequest& request, HttpReply& response,
                                 const std::string& key) {
  // Tests only that the field is there; what its text holds is left to the caller. On a missing
  // field the reply is complete when this returns, and the caller must not write another.
  if (!request.HasParam(key)) {
    SendFailure(response, Failure{400, "\"" + key + "\" is missing"});
    return std::nullopt;
  }
  return request.Param(key);
}

// Number decides what is accepted: "1.5" is a double but fails as an int32_t, because parsing
// stops at the point. std::from_chars ignores the locale, so the decimal sign is a point
// everywhere.
template <class Number>
std::optional<Number> NumberField(const HttpRequest& request, HttpReply& response,
                                  const std::string& key) {
  const std::optional<std::string> text = Field(request, response, key);
  if (!text) return std::nullopt;
  Number number{};
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, number);
  // The whole text has to be the number: "12px" stops before the end, " 5" and "+5" do not start
  // one, and 3000000000 is out of range for int32_t. For a double, "nan" and "inf" do parse, so a
  // handler that needs a finite range has to test for it.
  if (text->empty() || error != std::errc() || stop != end) {
    SendFailure(response, Failure{400, "\"" + key + "\" is not a number: \"" + *text + "\""});
    return std::nullopt;
  }
  return number;
}

// One of `names`, as its position in the list.
std::optional<int> ChoiceField(const HttpRequest& request, HttpReply& response,
                               const std::string& key, std::initializer_list<const char*> names) {
  const std::optional<std::string> text = Field(request, response, key);
  if (!text) return std::nullopt;
  int position = 0;
  std::string known;
  // "range" among "param", "range", "all" gives 1. Callers compare this position with a number or
  // cast it to an enum, so reordering a list changes what its answers mean. The names passed over
  // are gathered for the error text, which is complete only when none matched.
  for (const char* name : names) {
    if (*text == name) return position;
    known += std::string(position == 0 ? "" : ", ") + name;
    ++position;
  }
  SendFailure(response, Failure{400, "\"" + key + "\" is one of " + known});
  return std::nullopt;
}

}  // namespace

// Both callbacks hold `this` and read the guard and the routes when a request comes, so the token,
// address and port set later are seen. The server is the last member declared and therefore the
// first destroyed, while the guard and routes its callbacks use still exist.
StudioServer::StudioServer(StudioSession& session)
    : session_(session),
      server_(std::make_unique<HttpServer>(
          [this](const HttpRequest& request, HttpReply& reply) {
            return ScreenRequest(guard_, request, reply);
          },
          [this](const HttpRequest& request, HttpReply& reply) { Answer(request, reply); })) {
  guard_.token = NewToken();
  AddRoutes();
}

StudioServer::~StudioServer() = default;

void StudioServer::AddRoutes() {
  // The handler keeps a reference to the asset, not a copy, so the list PageAssets() returns has
  // to outlive the routes. The body is copied into each reply.
  for (const PageAsset& asset : PageAssets()) {
    Get(std::string(asset.path), [&asset](const HttpRequest&, HttpReply& response) {
      response.SetHeader("Cache-Control", "no-store");
      response.SetContent(std::string(asset.body), std::string(asset.contentType));
    });
  }

  Get("/api/state",
      [this](const HttpRequest&, HttpReply& response) { SendJson(response, session_.State()); });

  Post("/api/param", [this](const HttpRequest& request, HttpReply& response) {
    // The first field that fails has answered the request, so the second is not parsed and the
    // session is left alone. Two answers would otherwise be written to one reply.
    const std::optional<int32_t> index = NumberField<int32_t>(request, response, "index");
    if (!index) return;
    const std::optional<double> value = NumberField<double>(request, response, "value");
    if (!value) return;
    SendState(response, session_, session_.Edit(*index, *value));
  });

  Post("/api/undo", [this](const HttpRequest&, HttpReply& response) {
    SendState(response, session_, session_.Undo());
  });
  Post("/api/redo", [this](const HttpRequest&, HttpReply& response) {
    SendState(response, session_, session_.Redo());
  });

  Post("/api/reset", [this](const HttpRequest& request, HttpReply& response) {
    // The positions are 0 for "param", 1 for "range" and 2 for "all". The first two need one more
    // field, which is asked for only once the kind is known.
    const std::optional<int> what =
        ChoiceField(request, response, "what", {"param", "range", "all"});
    if (!what) return;
    if (*what == 0) {
      const std::optional<int32_t> index = NumberField<int32_t>(request, response, "index");
      if (index) SendState(response, session_, session_.ResetParam(*index));
    } else if (*what == 1) {
      const std::optional<std::string> range = Field(request, response, "range");
      if (range) SendState(response, session_, session_.ResetRange(*range));
    } else {
      SendState(response, session_, session_.ResetAll());
    }
  });

  Post("/api/time", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<int32_t> time = NumberField<int32_t>(request, response, "time");
    if (time) SendState(response, session_, session_.SetTime(*time));
  });

  Post("/api/mix", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<double> mix = NumberField<double>(request, response, "mix");
    if (mix) SendState(response, session_, session_.SetMix(*mix));
  });

  Post("/api/endpoint", [this](const HttpRequest& request, HttpReply& response) {
    // All three fields must be present; the names of the range and the endpoint go on as plain
    // text, and the session's Failure reports what it does not accept.
    const std::optional<std::string> range = Field(request, response, "range");
    if (!range) return;
    const std::optional<std::string> endpoint = Field(request, response, "endpoint");
    if (!endpoint) return;
    const std::optional<int32_t> value = NumberField<int32_t>(request, response, "value");
    if (!value) return;
    SendState(response, session_, session_.SetEndpoint(*range, *endpoint, *value));
  });

  Post("/api/range", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<std::string> range = Field(request, response, "range");
    if (!range) return;
    // The order of the names is the order in which SetRange gets the ends. All four are parsed
    // before the call, so a bad fourth value cannot leave a range half changed.
    std::array<int32_t, 4> ends{};
    const char* names[4] = {"falloffStart", "rangeStart", "rangeEnd", "falloffEnd"};
    for (int i = 0; i < 4; ++i) {
      const std::optional<int32_t> degrees = NumberField<int32_t>(request, response, names[i]);
      if (!degrees) return;
      ends[i] = *degrees;
    }
    // A request without "more" counts as "0". When the field is there it must be "0" or "1"; other
    // text is an error rather than false.
    bool more = false;
    if (request.HasParam("more")) {
      const std::optional<int> said = ChoiceField(request, response, "more", {"0", "1"});
      if (!said) return;
      more = *said == 1;
    }
    SendState(response, session_, session_.SetRange(*range, ends, more));
  });

  Get("/api/sample", [this](const HttpRequest& request, HttpReply& response) {
    // Without "w" and "h" the area is a single pixel: x=10 and y=20 sample just that one. The
    // position has no such default and must be given.
    Region area;
    area.width = 1;
    area.height = 1;
    // The first entry names std::pair so that the list's element type can be deduced; the bare
    // braces after it are converted to that type.
    for (auto [key, field] :
         {std::pair{"x", &area.x}, {"y", &area.y}, {"w", &area.width}, {"h", &area.height}}) {
      // The optional fields are recognised by their address in `area`, not by their name. One that
      // is present still has to parse, so an empty "w" is an error and does not fall back to 1.
      if (!request.HasParam(key) && (field == &area.width || field == &area.height)) continue;
      const std::optional<int32_t> number = NumberField<int32_t>(request, response, key);
      if (!number) return;
      *field = *number;
    }
    AreaSample before;
    AreaSample after;
    const Failure failure = session_.SampleArea(area, &before, &after);
    if (!failure.ok()) return SendFailure(response, failure);
    // Before and after use the same keys, so the page can compare them field by field.
    const auto json = [](const AreaSample& sample) {
      return nlohmann::json{{"bits", sample.bits}, {"red", sample.red},     {"green", sample.green},
                            {"blue", sample.blue}, {"alpha", sample.alpha}, {"hue", sample.hue}};
    };
    SendJson(response, {{"x", area.x},
                        {"y", area.y},
                        {"w", area.width},
                        {"h", area.height},
                        {"before", json(before)},
                        {"after", json(after)}});
  });

  Get("/api/overview", [this](const HttpRequest&, HttpReply& response) {
    nlohmann::json overview;
    const Failure failure = session_.Overview(&overview);
    if (!failure.ok()) return SendFailure(response, failure);
    SendJson(response, overview);
  });

  Get("/api/image", [this](const HttpRequest& request, HttpReply& response) {
    // The order here has to match the PictureView enum, because the position is cast to it below.
    const std::optional<int> view =
        ChoiceField(request, response, "view", {"before", "after", "difference", "range-effect"});
    if (!view) return;
    // "x" alone chooses between the two ways to ask. With it, the request is for a region, and
    // "y", "w", "h" and "scale" become mandatory; without it, the whole picture is drawn, and
    // those fields are not looked at.
    if (request.HasParam("x")) {
      Region region;
      FloatView floatView;
      for (auto [key, field] : {std::pair{"x", &region.x},
                                {"y", &region.y},
                                {"w", &region.width},
                                {"h", &region.height},
                                {"scale", &region.scale}}) {
        const std::optional<int32_t> number = NumberField<int32_t>(request, response, key);
        if (!number) return;
        *field = *number;
      }
      if (request.HasParam("exposure")) {
        const std::optional<double> stops = NumberField<double>(request, response, "exposure");
        if (!stops) return;
        // Written as a negated range test so that NaN, which NumberField lets through, is refused:
        // its comparisons are false. The ends -20 and 20 themselves are allowed.
        if (!(*stops >= -20 && *stops <= 20)) {
          return SendFailure(response, Failure{400, "\"exposure\" is -20 to 20 stops"});
        }
        floatView.exposureStops = *stops;
      }
      Picture picture;
      const Failure failure =
          session_.RenderRegion(PictureView(*view), region, floatView, &picture);
      if (!failure.ok()) return SendFailure(response, failure);
      return SendPicture(response, picture);
    }
    // The preview is the default; the full size has to be asked for by name.
    bool full = false;
    if (request.HasParam("size")) {
      const std::optional<int> size = ChoiceField(request, response, "size", {"preview", "full"});
      if (!size) return;
      full = *size == 1;
    }
    Picture picture;
    const Failure failure = session_.Render(PictureView(*view), full, &picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  Get("/api/colour",
      [this](const HttpRequest&, HttpReply& response) { SendJson(response, session_.Colour()); });

  // Each field left out keeps what is shown now.
  Post("/api/colour", [this](const HttpRequest& request, HttpReply& response) {
    // "working" falls back to the state's "workingAsked", whereas the display and view use one
    // name on both sides. A key the current state lacks gives an empty string. Reading the state
    // and setting it are two separate calls to the session.
    const nlohmann::json now = session_.Colour();
    const auto field = [&](const char* key, const char* current) {
      return request.HasParam(key) ? request.Param(key) : now.value(current, std::string());
    };
    SendState(response, session_,
              session_.SetColour(field("working", "workingAsked"), field("display", "display"),
                                 field("view", "view")));
  });

  Get("/api/pixel", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<int32_t> x = NumberField<int32_t>(request, response, "x");
    if (!x) return;
    const std::optional<int32_t> y = NumberField<int32_t>(request, response, "y");
    if (!y) return;
    SourcePixel pixel;
    const Failure failure = session_.PixelAt(*x, *y, &pixel);
    if (!failure.ok()) return SendFailure(response, failure);
    // The position is sent back with the channels, so an answer can be matched to its question.
    // The channels are in the unit that "depth" implies, and are not scaled to a common range.
    SendJson(response, {{"x", *x},
                        {"y", *y},
                        {"depth", pixel.depth},
                        {"red", pixel.red},
                        {"green", pixel.green},
                        {"blue", pixel.blue},
                        {"alpha", pixel.alpha},
                        {"hue", pixel.hue}});
  });

  Get("/api/control.png", [this](const HttpRequest&, HttpReply& response) {
    Picture picture;
    const Failure failure = session_.DrawControl(&picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  // Registers one route per event, such as "/api/control/press". The handler captures the name by
  // value, since the loop's string is gone by the time a request comes; "release" is what remains
  // when the two comparisons fail.
  for (const std::string event : {"press", "move", "release"}) {
    Post("/api/control/" + event, [this, event](const HttpRequest& request, HttpReply& response) {
      const std::optional<int32_t> x = NumberField<int32_t>(request, response, "x");
      if (!x) return;
      const std::optional<int32_t> y = NumberField<int32_t>(request, response, "y");
      if (!y) return;
      nlohmann::json reply;
      const Failure failure = event == "press"  ? session_.Press(*x, *y, &reply)
                              : event == "move" ? session_.Move(*x, *y, &reply)
                                                : session_.Release(*x, *y, &reply);
      if (!failure.ok()) return SendFailure(response, failure);
      SendJson(response, reply);
    });
  }

  Post("/api/save", [this](const HttpRequest& request, HttpReply& response) {
    // The position is cast to SaveKind, so this list and the enum have to keep the same order.
    const std::optional<int> kind =
        ChoiceField(request, response, "kind", {"settings", "preset", "render"});
    if (!kind) return;
    const std::optional<std::string> name = Field(request, response, "name");
    if (!name) return;
    // Without the field an existing file is not to be overwritten; the session is told so and its
    // Failure is passed on.
    bool overwrite = false;
    if (request.HasParam("overwrite")) {
      const std::optional<int> yes = ChoiceField(request, response, "overwrite", {"0", "1"});
      if (!yes) return;
      overwrite = *yes == 1;
    }
    std::filesystem::path written;
    const Failure failure = session_.Save(SaveKind(*kind), *name, overwrite, &written);
    if (!failure.ok()) return SendFailure(response, failure);
    // The path is read only after the failure check, since Save fills it in. The answer gives it
    // from the session, not from the name in the request.
    nlohmann::json reply = {{"path", written.string()}, {"name", written.filename().string()}};
    // The command is added for presets alone, so the page has to expect answers without it.
    if (SaveKind(*kind) == SaveKind::Preset) reply["command"] = session_.RenderCommand(written);
    SendJson(response, reply);
  });

  Get("/api/files", [this](const HttpRequest&, HttpReply& response) {
    nlohmann::json files = session_.Files();
    // The unadjusted pixels of the looks' thumbnails, as a region.
    const Region region = session_.ThumbnailRegion();
    // Uses the same five keys that "/api/image" reads for a region, so they can be sent back there
    // unchanged.
    files["thumbnail"] = {{"x", region.x},
                          {"y", region.y},
                          {"w", region.width},
                          {"h", region.height},
                          {"scale", region.scale}};
    SendJson(response, files);
  });

  Get("/api/look.png", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (!name) return;
    Picture picture;
    const Failure failure = session_.LookThumbnail(*name, &picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  Post("/api/layer", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<std::string> layer = Field(request, response, "layer");
    if (layer) SendState(response, session_, session_.SetLayer(*layer));
  });

  Post("/api/look", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (name) SendState(response, session_, session_.OpenLook(*name));
  });

  Post("/api/open", [this](const HttpRequest& request, HttpReply& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (name) SendState(response, session_, session_.OpenFile(*name));
  });
}

// The method and path are joined by one space, as in "GET /api/state", and Answer builds its key
// the same way. Registering the same pair again replaces the earlier handler.
void StudioServer::Get(const std::string& path, Route route) {
  routes_["GET " + path] = std::move(route);
}

void StudioServer::Post(const std::string& path, Route route) {
  routes_["POST " + path] = std::move(route);
}

// Requests may run at the same time. The table is filled in the constructor and only read here, so
// the lookup needs no lock.
void StudioServer::Answer(const HttpRequest& request, HttpReply& reply) const {
  // HEAD runs the GET handler and so gets the same status and headers.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const auto route = routes_.find(method + " " + request.path);
  // The path has to match in full: "/api/state/" is not "/api/state". This answer is plain text,
  // unlike the JSON errors the handlers send.
  if (route == routes_.end()) {
    reply.status = 404;
    reply.SetContent("there is no " + request.method + " " + request.path + " here\n",
                     "text/plain");
    return;
  }
  // A handler may throw after it has begun its reply; SendFailure then sets the status and the
  // content anew, so the page gets a 500 in JSON.
  try {
    route->second(request, reply);
  } catch (const std::exception& e) {
    SendFailure(reply, Failure{500, std::string("the request failed: ") + e.what()});
  }
}

// With port 0 the system chooses, and the server writes the port it got straight into the guard.
// Port() and Url() read it from there, so neither is right before this succeeds.
std::string StudioServer::Bind(const std::string& address, int port) {
  guard_.address = address;
  return server_->Bind(address, port, &guard_.port);
}

std::string StudioServer::Url() const {
  // A colon marks an IPv6 address, which must stand in brackets in a URL, or its last part would
  // be read as the port.
  const bool bracketed = guard_.address.find(':') != std::string::npos;
  return "http://" + (bracketed ? "[" + guard_.address + "]" : guard_.address) + ":" +
         std::to_string(guard_.port) + "/?token=" + guard_.token;
}

bool StudioServer::Serve() {
  return server_->Serve();
}

void StudioServer::Stop() {
  server_->Stop();
}

}  // namespace tintora::studio
