#pragma once
// The programs' command lines: options, flags and subcommands with their checks, the help
// text and the refusal of a bad option. CLI11 does the work; only command_line.cpp includes
// it, because its headers take longer to compile than the rest of a program's main file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sicbo {

class CommandLine {
public:
    // One option as added; its checks chain (`Add(...).Required().Range(1, 9)`).
    class Option {
    public:
        Option& Required();
        Option& Range(int lo, int hi);
        Option& Range(int64_t lo, int64_t hi);
        Option& Range(double lo, double hi);
        Option& Positive();
        Option& NonNegative();
        Option& OneOf(std::vector<std::string> choices);
        // Values the option takes each time it is given (a list option: any number by default).
        Option& Expected(int count);
        // Whether the command line gave it (after Parse).
        bool Given() const;

    private:
        friend class CommandLine;
        explicit Option(void* option) : option_(option) {}
        void* option_;  // the library's option, owned by its command line
    };

    explicit CommandLine(const std::string& description, const std::string& name = "");
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // "--name" for an option, "NAME" for a positional one.
    Option Add(const std::string& name, std::string& into, const std::string& help = "");
    Option Add(const std::string& name, int& into, const std::string& help = "");
    Option Add(const std::string& name, int64_t& into, const std::string& help = "");
    Option Add(const std::string& name, uint64_t& into, const std::string& help = "");
    Option Add(const std::string& name, float& into, const std::string& help = "");
    Option Add(const std::string& name, double& into, const std::string& help = "");
    Option Add(const std::string& name, std::vector<std::string>& into, const std::string& help = "");
    Option Add(const std::string& name, std::vector<int>& into, const std::string& help = "");
    void Flag(const std::string& name, bool& into, const std::string& help = "");

    // A subcommand, which lives as long as this command line. With `parentOptions`, the
    // parent's options may also follow it.
    CommandLine& Subcommand(const std::string& name, const std::string& help, bool parentOptions = false);
    // Whether this subcommand was given (after Parse).
    bool Chosen() const;

    // Reads the command line. The exit status when the program ends here: --help (0, the help
    // printed) or an option refused (its message printed on stderr); nothing otherwise.
    std::optional<int> Parse(int argc, char** argv);

private:
    struct Impl;
    explicit CommandLine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo
