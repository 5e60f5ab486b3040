/*
 * Wraps a CLI11 parser so that its users need no CLI11 types. Add, Flag and Subcommand register
 * variables and child parsers, and Parse then runs the checks and writes the values. The variables
 * are held by reference, so they must still exist when Parse runs. Given and Chosen read what that
 * parse left behind.
 */
#include "common/command_line.h"

#include <CLI/CLI.hpp>

namespace sicbo {

// Methods work through app, which both kinds of command line set; owned stays null in a
// subcommand.
struct CommandLine::Impl {
    std::unique_ptr<CLI::App> owned;  // the top command line's; a subcommand's is its parent's
    CLI::App* app = nullptr;
    // Held by pointer, so the references Subcommand hands out stay valid when the vector grows.
    std::vector<std::unique_ptr<CommandLine>> subcommands;
};

namespace {
// The cast is sound because each Add stores the CLI::Option* that add_option returned.
CLI::Option* Of(void* option) { return static_cast<CLI::Option*>(option); }
}  // namespace

// Add returns a temporary, so copy the result of a chain to keep it; a reference to it would
// dangle.
CommandLine::Option& CommandLine::Option::Required() {
    Of(option_)->required();
    return *this;
}
// Both ends are accepted: Range(1, 9) takes 1 and 9 and refuses 0 and 10.
CommandLine::Option& CommandLine::Option::Range(int lo, int hi) {
    Of(option_)->check(CLI::Range(lo, hi));
    return *this;
}
CommandLine::Option& CommandLine::Option::Range(int64_t lo, int64_t hi) {
    Of(option_)->check(CLI::Range(lo, hi));
    return *this;
}
CommandLine::Option& CommandLine::Option::Range(double lo, double hi) {
    Of(option_)->check(CLI::Range(lo, hi));
    return *this;
}
CommandLine::Option& CommandLine::Option::Positive() {
    Of(option_)->check(CLI::PositiveNumber);
    return *this;
}
CommandLine::Option& CommandLine::Option::NonNegative() {
    Of(option_)->check(CLI::NonNegativeNumber);
    return *this;
}
// The match is exact, upper and lower case included.
CommandLine::Option& CommandLine::Option::OneOf(std::vector<std::string> choices) {
    Of(option_)->check(CLI::IsMember(std::move(choices)));
    return *this;
}
CommandLine::Option& CommandLine::Option::Expected(int count) {
    Of(option_)->expected(count);
    return *this;
}
// Tells a given value from an untouched default, even when the two are equal.
bool CommandLine::Option::Given() const { return Of(option_)->count() > 0; }

CommandLine::CommandLine(const std::string& description, const std::string& name) : impl_(std::make_unique<Impl>()) {
    impl_->owned = std::make_unique<CLI::App>(description, name);
    impl_->app = impl_->owned.get();
}
CommandLine::CommandLine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CommandLine::~CommandLine() = default;

// Without the option on the command line, the variable keeps the value it had before Parse.
CommandLine::Option CommandLine::Add(const std::string& name, std::string& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, int& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, int64_t& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, uint64_t& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, float& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, double& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, std::vector<std::string>& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
CommandLine::Option CommandLine::Add(const std::string& name, std::vector<int>& into, const std::string& help) {
    return Option(impl_->app->add_option(name, into, help));
}
void CommandLine::Flag(const std::string& name, bool& into, const std::string& help) {
    impl_->app->add_flag(name, into, help);
}

CommandLine& CommandLine::Subcommand(const std::string& name, const std::string& help, bool parentOptions) {
    auto impl = std::make_unique<Impl>();
    impl->app = impl_->app->add_subcommand(name, help);
    // Options the subcommand doesn't know go up to the parent instead of being refused.
    if (parentOptions) impl->app->fallthrough();
    // The constructor is private, so make_unique could not call it.
    impl_->subcommands.push_back(std::unique_ptr<CommandLine>(new CommandLine(std::move(impl))));
    return *impl_->subcommands.back();
}
bool CommandLine::Chosen() const { return impl_->app->parsed(); }

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        impl_->app->parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help too, so this path prints either the help or the error and
        // returns the matching status.
        return impl_->app->exit(e);
    }
    return std::nullopt;
}

}  // namespace sicbo
