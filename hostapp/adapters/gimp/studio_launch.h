// The dialog's way to the studio for work on the colour ranges: `tintora
// studio` started on the image's file with the chosen look, its page opened in
// the browser, and stopped when the dialog closes. A look saved there comes
// back through the dialog's file chooser.
#pragma once

#include <glib.h>

#include <functional>
#include <string>

#include "tintora_files.h"

namespace tintora::gimp {

class StudioLaunch {
 public:
  // Gets the page's address once the studio says it, or a line saying why
  // there is none.
  using Said = std::function<void(const std::string& address, const std::string& error)>;
  explicit StudioLaunch(Said said) : said_(std::move(said)) {}
  StudioLaunch(const StudioLaunch&) = delete;
  StudioLaunch& operator=(const StudioLaunch&) = delete;
  // Stops the studio.
  ~StudioLaunch();

  // Starts the studio on `image` (saving into its folder) with `look`
  // (empty: none), stopping one started before; the error when it does not
  // start.
  std::string Start(const TintoraFiles& files, const std::string& image, const std::string& look);

 private:
  static gboolean ReadLine(GIOChannel* channel, GIOCondition condition, gpointer self);
  void Stop();

  Said said_;
  GPid pid_ = 0;
  GIOChannel* output_ = nullptr;
  guint watch_ = 0;
  bool addressSaid_ = false;
};

}  // namespace tintora::gimp
