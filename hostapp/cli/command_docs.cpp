/*
 * Walks a CLI11 application recursively and copies it into plain records. Describe appends each
 * command to one shared vector before it visits the subcommands, which gives the parent-first
 * order.
 */
#include "command_docs.h"

namespace tintora::cli {

namespace {

OptionDoc DescribeOption(const CLI::Option& option) {
  OptionDoc doc;
  for (const std::string& name : option.get_snames()) doc.flags.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) doc.flags.push_back("--" + name);
  if (option.get_positional()) doc.positional = option.get_name(true, false);
  // A flag takes no value, so its expected maximum is 0 and the type stays empty.
  if (option.get_items_expected_max() > 0) doc.type = option.get_type_name();
  doc.description = option.get_description();
  doc.byDefault = option.get_default_str();
  doc.required = option.get_required();
  doc.repeatable = option.get_items_expected_max() > 1;
  return doc;
}

void Describe(const CLI::App& command, const std::string& path, std::vector<CommandDoc>& docs) {
  CommandDoc doc;
  doc.path = path;
  doc.description = command.get_description();
  for (const CLI::Option* option : command.get_options()) {
    // An empty group is how CLI11 marks something hidden; the same test filters the subcommands
    // below.
    if (option == command.get_help_ptr() || option->get_group().empty()) continue;
    if (option->get_positional()) doc.positionals.push_back(DescribeOption(*option));
    // Not an else: an option declared as "OUT,-o,--output" is both positional and named, and
    // belongs in both lists.
    if (option->nonpositional()) doc.options.push_back(DescribeOption(*option));
  }
  const std::vector<const CLI::App*> subcommands =
      command.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
  for (const CLI::App* sub : subcommands) doc.subcommands.push_back(sub->get_name());
  docs.push_back(doc);
  for (const CLI::App* sub : subcommands) {
    // The program's own path is empty, so its children get no leading space: "preset", then
    // "preset show".
    Describe(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), docs);
  }
}

}  // namespace

std::vector<CommandDoc> DescribeCommands(const CLI::App& app) {
  std::vector<CommandDoc> docs;
  Describe(app, "", docs);
  return docs;
}

}  // namespace tintora::cli
