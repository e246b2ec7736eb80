/*
 * Overrides CLI11's formatter hooks so --help follows one layout. make_help joins the usage, the
 * wrapped description, each named group's option lines and the wrapped footer. CLI11's make_option
 * builds each option line from make_option_name, make_option_opts and make_option_desc. Wrapped
 * breaks the lines of all these texts, and Position ranks option names by m_order so that
 * exclusion notes list them in --help's order.
 */
#include "cli/CliOptionsHelpFormatter.h"

#include <algorithm>
#include <utility>

CCliOptionsHelpFormatter::CCliOptionsHelpFormatter(std::vector<std::string> order) : m_order(std::move(order))
{
    // Names and value names fill a 24-column field, which leaves descriptions kWidth - kNameColumn
    // = 76 columns.
    column_width(kNameColumn);
    label("OPTIONS", "options");
}

std::string CCliOptionsHelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const
{
    std::string out = make_usage(app, std::move(name)) + "\n" + Wrapped(app->get_description(), kWidth);
    for (const std::string& group : app->get_groups()) {
        const auto opts = app->get_options(
            [&group](const CLI::Option* opt) { return opt->get_group() == group && opt->nonpositional(); });
        // Groups without a name, or holding only positional options, print no heading.
        if (group.empty() || opts.empty())
            continue;
        out += "\n" + group + ":\n";
        for (const CLI::Option* opt : opts)
            out += make_option(opt, false);
    }
    return out + "\n" + Wrapped(app->get_footer(), kWidth);
}

std::string CCliOptionsHelpFormatter::make_usage(const CLI::App* app, std::string name) const
{
    return m_usage.empty() ? CLI::Formatter::make_usage(app, std::move(name)) : m_usage;
}

std::string CCliOptionsHelpFormatter::make_option_name(const CLI::Option* opt, bool positional) const
{
    if (positional)
        return opt->get_name(true);
    std::string names;
    // Short names come first, then long ones, each with its dashes: "-h, --help".
    for (const std::string& name : opt->get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : opt->get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    return names;
}

std::string CCliOptionsHelpFormatter::make_option_opts(const CLI::Option* opt) const
{
    return opt->get_option_text().empty() ? std::string() : " " + opt->get_option_text();
}

std::string CCliOptionsHelpFormatter::make_option_desc(const CLI::Option* opt) const
{
    std::string text = opt->get_description();
    std::vector<std::string> excluded;
    for (const CLI::Option* other : opt->get_excludes())
        excluded.push_back(other->get_name());
    // Names missing from m_order sort after every listed one, and std::sort leaves their order
    // among themselves unfixed.
    std::sort(excluded.begin(), excluded.end(),
              [this](const std::string& a, const std::string& b) { return Position(a) < Position(b); });
    // Three names a, b, c give " Not with a, b or c"; a single name gives " Not with a".
    for (std::size_t i = 0; i < excluded.size(); ++i)
        text += (i == 0 ? " Not with " : i + 1 == excluded.size() ? " or " : ", ") + excluded[i];
    if (!excluded.empty())
        text += ".";
    // CLI11 ends the line after the description and indents each line that follows a "\n" in it.
    std::string lines = Wrapped(text, kWidth - kNameColumn);
    if (!lines.empty())
        lines.pop_back();
    return lines;
}

std::string CCliOptionsHelpFormatter::Wrapped(std::string_view text, std::size_t width)
{
    std::string out;
    while (!text.empty()) {
        // With no "\n" left, find gives npos and the paragraph is the rest of text; remove_prefix
        // also drops the "\n", clamped at the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view paragraph = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string line;
        while (!paragraph.empty()) {
            const std::size_t space = std::min(paragraph.find(' '), paragraph.size());
            const std::string_view word = paragraph.substr(0, space);
            paragraph.remove_prefix(std::min(space + 1, paragraph.size()));
            // A line breaks only when it already holds a word, so a word wider than width is never
            // split. With width 10, "aaaa bbbb cc" gives "aaaa bbbb" and "cc", since 9 + 1 + 2 >
            // 10.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            if (!line.empty())
                line += ' ';
            line.append(word);
        }
        // Each paragraph, even an empty one between two "\n", ends in one "\n".
        out += line + "\n";
    }
    return out;
}

std::size_t CCliOptionsHelpFormatter::Position(const std::string& name) const
{
    return static_cast<std::size_t>(std::find(m_order.begin(), m_order.end(), name) - m_order.begin());
}
