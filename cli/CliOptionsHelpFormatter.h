#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

// The layout of kolvane-cli --help: the usage line, what the tool does, each group with its options (names and the
// value's name in a column of their own, descriptions wrapped beside them), then the notes at the end. An option
// that cannot be given with others says so at the end of its description.
class CCliOptionsHelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t kWidth = 100;
    static constexpr std::size_t kNameColumn = 24;

    // order: the long options in the order --help lists them, for naming the options one excludes in that order.
    explicit CCliOptionsHelpFormatter(std::vector<std::string> order);

    // usage: the usage lines, each ending in "\n", instead of the one CLI11 makes from the definitions (which
    // cannot say that the recordings are needed only without an archive option).
    void SetUsage(std::string usage) { m_usage = std::move(usage); }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_name(const CLI::Option* opt, bool positional) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
    std::string make_option_desc(const CLI::Option* opt) const override;

    // Breaks text into lines of at most width columns at spaces (a longer word stands alone on its line); a "\n"
    // in text starts a new line. The result ends with "\n" unless text is empty.
    static std::string Wrapped(std::string_view text, std::size_t width);

private:
    std::size_t Position(const std::string& name) const;

    std::vector<std::string> m_order;
    std::string m_usage;
};
