/*
 * Runs the studio as a child process and learns its page's address from what it prints. Start
 * spawns it with its standard output piped and returns at once; from then on the GLib main loop
 * calls ReadLine as output arrives, so the loop has to run before said_ can be called. ReadLine
 * passes the address on once, and Stop, reached from Start and the destructor, ends the process
 * and clears the state for another start.
 */
#include "studio_launch.h"

#include <gtk/gtk.h>
#include <signal.h>

#include <filesystem>
#include <vector>

namespace tintora::gimp {

namespace {

// The studio's first line: "Tintora studio: http://127.0.0.1:PORT/?token=...".
constexpr const char* AddressLead = "Tintora studio: ";

}  // namespace

StudioLaunch::~StudioLaunch() {
  Stop();
}

// The watch holds a bare pointer to this object, so it has to be removed before the object goes.
// Each field returns to its empty value, which makes a second Stop do nothing.
void StudioLaunch::Stop() {
  if (watch_ != 0) g_source_remove(watch_);
  if (output_ != nullptr) g_io_channel_unref(output_);
  if (pid_ != 0) {
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
  }
  watch_ = 0;
  output_ = nullptr;
  pid_ = 0;
  addressSaid_ = false;
}

std::string StudioLaunch::Start(const TintoraFiles& files, const std::string& image,
                                const std::string& look) {
  Stop();
  const std::string folder = std::filesystem::path(image).parent_path().string();
  std::vector<std::string> args = {
      files.program, "studio", image, "--port", "0", "--out", folder.empty() ? "." : folder};
  if (!look.empty()) args.insert(args.end(), {"--preset", look});
  std::vector<gchar*> argv;
  // argv points into the strings of args, so args must be complete before this loop and unchanged
  // until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
    std::string message = "cannot start " + files.program + ": " + error->message;
    g_error_free(error);
    pid_ = 0;
    return message;
  }
  output_ = g_io_channel_unix_new(out);
  g_io_channel_set_close_on_unref(output_, TRUE);
  watch_ = g_io_add_watch(output_, GIOCondition(G_IO_IN | G_IO_HUP), &StudioLaunch::ReadLine, this);
  return "";
}

gboolean StudioLaunch::ReadLine(GIOChannel* channel, GIOCondition, gpointer self) {
  auto* launch = static_cast<StudioLaunch*>(self);
  gchar* line = nullptr;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  std::string text = line != nullptr ? line : "";
  g_free(line);
  if (status == G_IO_STATUS_AGAIN) return TRUE;
  if (status != G_IO_STATUS_NORMAL) {
    // Returning FALSE makes GLib remove the watch, so its id is forgotten here; Stop would
    // otherwise remove a source that is gone.
    launch->watch_ = 0;
    if (!launch->addressSaid_) launch->said_("", "the studio stopped before it gave its address");
    return FALSE;
  }
  // What the studio says after its address is read and dropped, so that
  // its output never fills.
  if (launch->addressSaid_ || text.rfind(AddressLead, 0) != 0) return TRUE;
  launch->addressSaid_ = true;
  const size_t lead = std::string(AddressLead).size();
  // Cuts off the lead's 16 characters and the line end. With 30 characters of address and a
  // newline, the last kept index is 45, and 45 + 1 - 16 gives 30.
  const std::string address = text.substr(lead, text.find_last_not_of("\r\n") + 1 - lead);
  GError* error = nullptr;
  std::string failed;
  if (!gtk_show_uri(nullptr, address.c_str(), GDK_CURRENT_TIME, &error)) {
    failed = std::string("no browser opened: ") + error->message;
    g_error_free(error);
  }
  launch->said_(address, failed);
  return TRUE;
}

}  // namespace tintora::gimp
