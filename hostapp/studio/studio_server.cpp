#include "studio/studio_server.h"

#include <httplib.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "studio/page_assets.h"

namespace tintora::studio {
namespace {

void SendJson(httplib::Response& response, const nlohmann::json& body, int status = 200) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  // Names from the file system need not be UTF-8; they reach the page with
  // the bad bytes replaced rather than failing the answer.
  response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       "application/json");
}

void SendFailure(httplib::Response& response, const Failure& failure) {
  SendJson(response, {{"error", failure.message}}, failure.status);
}

// A change's answer: the state after it, or why it failed.
void SendState(httplib::Response& response, StudioSession& session, const Failure& failure) {
  if (!failure.ok()) return SendFailure(response, failure);
  SendJson(response, session.State());
}

void SendPicture(httplib::Response& response, const Picture& picture) {
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Generation", std::to_string(picture.generation));
  response.set_header("X-Changed-Pixels", std::to_string(picture.changedPixels));
  response.set_header("X-Largest-Change", std::to_string(picture.largestChange));
  response.set_content(picture.png, "image/png");
}

// A query or form field that must be there.
std::optional<std::string> Field(const httplib::Request& request, httplib::Response& response,
                                 const std::string& key) {
  if (!request.has_param(key)) {
    SendFailure(response, Failure{400, "\"" + key + "\" is missing"});
    return std::nullopt;
  }
  return request.get_param_value(key);
}

template <class Number>
std::optional<Number> NumberField(const httplib::Request& request, httplib::Response& response,
                                  const std::string& key) {
  const std::optional<std::string> text = Field(request, response, key);
  if (!text) return std::nullopt;
  Number number{};
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, number);
  if (text->empty() || error != std::errc() || stop != end) {
    SendFailure(response, Failure{400, "\"" + key + "\" is not a number: \"" + *text + "\""});
    return std::nullopt;
  }
  return number;
}

// One of `names`, as its position in the list.
std::optional<int> ChoiceField(const httplib::Request& request, httplib::Response& response,
                               const std::string& key, std::initializer_list<const char*> names) {
  const std::optional<std::string> text = Field(request, response, key);
  if (!text) return std::nullopt;
  int position = 0;
  std::string known;
  for (const char* name : names) {
    if (*text == name) return position;
    known += std::string(position == 0 ? "" : ", ") + name;
    ++position;
  }
  SendFailure(response, Failure{400, "\"" + key + "\" is one of " + known});
  return std::nullopt;
}

}  // namespace

StudioServer::StudioServer(StudioSession& session)
    : session_(session), server_(std::make_unique<httplib::Server>()) {
  guard_.token = NewToken();
  GuardServer(*server_, guard_);
  AddRoutes();
}

StudioServer::~StudioServer() = default;

void StudioServer::AddRoutes() {
  httplib::Server& server = *server_;
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string message = "the request failed";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          message += std::string(": ") + e.what();
        } catch (...) {
        }
        SendFailure(response, Failure{500, message});
      });

  for (const PageAsset& asset : PageAssets()) {
    server.Get(std::string(asset.path),
               [&asset](const httplib::Request&, httplib::Response& response) {
                 response.set_header("Cache-Control", "no-store");
                 response.set_content(std::string(asset.body), std::string(asset.contentType));
               });
  }

  server.Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, session_.State());
  });

  server.Post("/api/param", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<int32_t> index = NumberField<int32_t>(request, response, "index");
    if (!index) return;
    const std::optional<double> value = NumberField<double>(request, response, "value");
    if (!value) return;
    SendState(response, session_, session_.Edit(*index, *value));
  });

  server.Post(
      R"(/api/(undo|redo))", [this](const httplib::Request& request, httplib::Response& response) {
        const Failure failure = request.matches[1] == "undo" ? session_.Undo() : session_.Redo();
        SendState(response, session_, failure);
      });

  server.Post("/api/reset", [this](const httplib::Request& request, httplib::Response& response) {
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

  server.Post("/api/time", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<int32_t> time = NumberField<int32_t>(request, response, "time");
    if (time) SendState(response, session_, session_.SetTime(*time));
  });

  server.Post(
      "/api/endpoint", [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> range = Field(request, response, "range");
        if (!range) return;
        const std::optional<std::string> endpoint = Field(request, response, "endpoint");
        if (!endpoint) return;
        const std::optional<int32_t> value = NumberField<int32_t>(request, response, "value");
        if (!value) return;
        SendState(response, session_, session_.SetEndpoint(*range, *endpoint, *value));
      });

  server.Post("/api/range", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> range = Field(request, response, "range");
    if (!range) return;
    std::array<int32_t, 4> ends{};
    const char* names[4] = {"falloffStart", "rangeStart", "rangeEnd", "falloffEnd"};
    for (int i = 0; i < 4; ++i) {
      const std::optional<int32_t> degrees = NumberField<int32_t>(request, response, names[i]);
      if (!degrees) return;
      ends[i] = *degrees;
    }
    bool more = false;
    if (request.has_param("more")) {
      const std::optional<int> said = ChoiceField(request, response, "more", {"0", "1"});
      if (!said) return;
      more = *said == 1;
    }
    SendState(response, session_, session_.SetRange(*range, ends, more));
  });

  server.Get("/api/sample", [this](const httplib::Request& request, httplib::Response& response) {
    Region area;
    area.width = 1;
    area.height = 1;
    for (auto [key, field] :
         {std::pair{"x", &area.x}, {"y", &area.y}, {"w", &area.width}, {"h", &area.height}}) {
      if (!request.has_param(key) && (field == &area.width || field == &area.height)) continue;
      const std::optional<int32_t> number = NumberField<int32_t>(request, response, key);
      if (!number) return;
      *field = *number;
    }
    AreaSample before;
    AreaSample after;
    const Failure failure = session_.SampleArea(area, &before, &after);
    if (!failure.ok()) return SendFailure(response, failure);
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

  server.Get("/api/overview", [this](const httplib::Request&, httplib::Response& response) {
    nlohmann::json overview;
    const Failure failure = session_.Overview(&overview);
    if (!failure.ok()) return SendFailure(response, failure);
    SendJson(response, overview);
  });

  server.Get("/api/image", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<int> view =
        ChoiceField(request, response, "view", {"before", "after", "difference", "range-effect"});
    if (!view) return;
    if (request.has_param("x")) {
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
      if (request.has_param("exposure")) {
        const std::optional<double> stops = NumberField<double>(request, response, "exposure");
        if (!stops) return;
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
    bool full = false;
    if (request.has_param("size")) {
      const std::optional<int> size = ChoiceField(request, response, "size", {"preview", "full"});
      if (!size) return;
      full = *size == 1;
    }
    Picture picture;
    const Failure failure = session_.Render(PictureView(*view), full, &picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  server.Get("/api/colour", [this](const httplib::Request&, httplib::Response& response) {
    SendJson(response, session_.Colour());
  });

  // Each field left out keeps what is shown now.
  server.Post("/api/colour", [this](const httplib::Request& request, httplib::Response& response) {
    const nlohmann::json now = session_.Colour();
    const auto field = [&](const char* key, const char* current) {
      return request.has_param(key) ? request.get_param_value(key)
                                    : now.value(current, std::string());
    };
    SendState(response, session_,
              session_.SetColour(field("working", "workingAsked"), field("display", "display"),
                                 field("view", "view")));
  });

  server.Get("/api/pixel", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<int32_t> x = NumberField<int32_t>(request, response, "x");
    if (!x) return;
    const std::optional<int32_t> y = NumberField<int32_t>(request, response, "y");
    if (!y) return;
    SourcePixel pixel;
    const Failure failure = session_.PixelAt(*x, *y, &pixel);
    if (!failure.ok()) return SendFailure(response, failure);
    SendJson(response, {{"x", *x},
                        {"y", *y},
                        {"depth", pixel.depth},
                        {"red", pixel.red},
                        {"green", pixel.green},
                        {"blue", pixel.blue},
                        {"alpha", pixel.alpha},
                        {"hue", pixel.hue}});
  });

  server.Get("/api/control.png", [this](const httplib::Request&, httplib::Response& response) {
    Picture picture;
    const Failure failure = session_.DrawControl(&picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  server.Post(R"(/api/control/(press|move|release))",
              [this](const httplib::Request& request, httplib::Response& response) {
                const std::optional<int32_t> x = NumberField<int32_t>(request, response, "x");
                if (!x) return;
                const std::optional<int32_t> y = NumberField<int32_t>(request, response, "y");
                if (!y) return;
                const std::string event = request.matches[1];
                nlohmann::json reply;
                const Failure failure = event == "press"  ? session_.Press(*x, *y, &reply)
                                        : event == "move" ? session_.Move(*x, *y, &reply)
                                                          : session_.Release(*x, *y, &reply);
                if (!failure.ok()) return SendFailure(response, failure);
                SendJson(response, reply);
              });

  server.Post("/api/save", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<int> kind =
        ChoiceField(request, response, "kind", {"settings", "preset", "render"});
    if (!kind) return;
    const std::optional<std::string> name = Field(request, response, "name");
    if (!name) return;
    bool overwrite = false;
    if (request.has_param("overwrite")) {
      const std::optional<int> yes = ChoiceField(request, response, "overwrite", {"0", "1"});
      if (!yes) return;
      overwrite = *yes == 1;
    }
    std::filesystem::path written;
    const Failure failure = session_.Save(SaveKind(*kind), *name, overwrite, &written);
    if (!failure.ok()) return SendFailure(response, failure);
    nlohmann::json reply = {{"path", written.string()}, {"name", written.filename().string()}};
    if (SaveKind(*kind) == SaveKind::Preset) reply["command"] = session_.RenderCommand(written);
    SendJson(response, reply);
  });

  server.Get("/api/files", [this](const httplib::Request&, httplib::Response& response) {
    nlohmann::json files = session_.Files();
    // The unadjusted pixels of the looks' thumbnails, as a region.
    const Region region = session_.ThumbnailRegion();
    files["thumbnail"] = {{"x", region.x},
                          {"y", region.y},
                          {"w", region.width},
                          {"h", region.height},
                          {"scale", region.scale}};
    SendJson(response, files);
  });

  server.Get("/api/look.png", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (!name) return;
    Picture picture;
    const Failure failure = session_.LookThumbnail(*name, &picture);
    if (!failure.ok()) return SendFailure(response, failure);
    SendPicture(response, picture);
  });

  server.Post("/api/layer", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> layer = Field(request, response, "layer");
    if (layer) SendState(response, session_, session_.SetLayer(*layer));
  });

  server.Post("/api/look", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (name) SendState(response, session_, session_.OpenLook(*name));
  });

  server.Post("/api/open", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> name = Field(request, response, "name");
    if (name) SendState(response, session_, session_.OpenFile(*name));
  });
}

std::string StudioServer::Bind(const std::string& address, int port) {
  guard_.address = address;
  return BindExclusively(*server_, address, port, &guard_.port);
}

std::string StudioServer::Url() const {
  const bool bracketed = guard_.address.find(':') != std::string::npos;
  return "http://" + (bracketed ? "[" + guard_.address + "]" : guard_.address) + ":" +
         std::to_string(guard_.port) + "/?token=" + guard_.token;
}

bool StudioServer::Serve() {
  return server_->listen_after_bind();
}

void StudioServer::Stop() {
  server_->stop();
}

}  // namespace tintora::studio
