#include "open_session.h"

namespace tintora::cli {

std::unique_ptr<host::Session> OpenSession(const host::SessionRequest& request,
                                           const std::string& command, CommandResult* failure,
                                           std::vector<std::string>* rangeNotes) {
  std::vector<std::string> notes;
  std::string error;
  std::unique_ptr<host::Session> session = host::Session::Open(request, &error, &notes);
  for (const std::string& note : notes) PrintNote(command, note);
  if (session == nullptr) {
    // Refused for its values alone, the settings are what the command line
    // asked to be strict about.
    const bool refused = request.strict && !notes.empty();
    *failure = Failed(error, refused ? StatusBadCommandLine : StatusFailed);
  }
  if (rangeNotes != nullptr) *rangeNotes = std::move(notes);
  return session;
}

}  // namespace tintora::cli
