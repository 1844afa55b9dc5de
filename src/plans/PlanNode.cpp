/*
 * Reads a plan's text with toml++ or nlohmann's JSON parser and turns either result into one tree
 * of PlanNode values, each with a line number for messages. TOML text is first scanned for
 * over-long dotted keys, then parsed whole and copied into the tree by two functions that call
 * each other. JSON is never held as a library document: its parser sends events to a builder,
 * which grows the tree on a stack while an iterator counts newlines into an int that both share.
 * On both paths nesting is limited by MostPlanNesting, and syntax errors leave as PlanError
 * starting with a line.
 */
#include "plans/PlanNode.hpp"

#include "plans/PlanError.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <toml++/toml.h>
#include <unordered_set>
#include <utility>

namespace morvale {

namespace {

// Declared ahead because FromTomlTable and FromToml call each other, once for each level of
// nesting.
PlanNode FromToml(const toml::node& node, int line, int depth);

[[noreturn]] void FailNesting(int line)
{
    throw PlanError("line " + std::to_string(line) + ": values are nested more than " +
                    std::to_string(MostPlanNesting) +
                    " deep; a plan holds tables of values, lists and ranges");
}

PlanNode FromTomlTable(const toml::table& table, int line, int depth)
{
    if (depth > MostPlanNesting) {
        FailNesting(line);
    }
    PlanNode result;
    result.kind = PlanNode::Kind::Table;
    result.line = line;
    // toml++ keeps a table's keys sorted, so these members come in key order, while the JSON
    // builder keeps the order of the file. Code that reads a table must not depend on either.
    for (const auto& [key, value] : table) {
        // A line of 0 means that toml++ has no position for the key; the enclosing table's line
        // then serves, so messages still point near the place.
        const int keyLine = static_cast<int>(key.source().begin.line);
        result.members.push_back(PlanMember{
            std::string(key.str()), FromToml(value, keyLine > 0 ? keyLine : line, depth + 1)});
    }
    return result;
}

PlanNode FromToml(const toml::node& node, int line, int depth)
{
    if (depth > MostPlanNesting) {
        FailNesting(line);
    }
    PlanNode result;
    result.line = line;
    switch (node.type()) {
    case toml::node_type::integer:
        result.kind = PlanNode::Kind::Integer;
        result.integer = node.as_integer()->get();
        break;
    case toml::node_type::floating_point:
        result.kind = PlanNode::Kind::Float;
        result.number = node.as_floating_point()->get();
        break;
    case toml::node_type::string:
        result.kind = PlanNode::Kind::String;
        result.text = node.as_string()->get();
        break;
    case toml::node_type::boolean:
        result.kind = PlanNode::Kind::Boolean;
        result.boolean = node.as_boolean()->get();
        break;
    case toml::node_type::array:
        result.kind = PlanNode::Kind::Array;
        for (const toml::node& item : *node.as_array()) {
            const int itemLine = static_cast<int>(item.source().begin.line);
            result.items.push_back(FromToml(item, itemLine > 0 ? itemLine : line, depth + 1));
        }
        break;
    case toml::node_type::table:
        // The depth is passed on unchanged: the table is this very node, and only its members
        // stand one level deeper.
        return FromTomlTable(*node.as_table(), line, depth);
    default:
        // TOML dates and times end here. They are kept as nodes rather than refused, so that the
        // check which meets one can name its key.
        result.kind = PlanNode::Kind::Other;
        break;
    }
    return result;
}

// Reads characters for the JSON parser and counts the lines it has passed, so that each key
// can be given the line where it stands.
class LineCountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The counter belongs to the caller and is shared by every copy of the iterator, so it must
    // outlive them, and the text may be walked only once: a second copy stepped over the same
    // newline would count it twice. Comparison looks at positions alone, which lets the end
    // iterator carry the same counter harmlessly.
    LineCountingIterator(const char* position, int* line) : position_(position), line_(line) {}
    reference operator*() const { return *position_; }
    LineCountingIterator& operator++()
    {
        if (*position_ == '\n') {
            ++*line_;
        }
        ++position_;
        return *this;
    }
    LineCountingIterator operator++(int)
    {
        LineCountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const LineCountingIterator& other) const
    {
        return position_ == other.position_;
    }
    bool operator!=(const LineCountingIterator& other) const { return !(*this == other); }

private:
    const char* position_;
    int* line_;
};

// Builds the tree from the parser's events; a value takes the line of its key. Refuses what the
// TOML reader refuses too: a key given twice in one object, and values nested too deep (the
// tree is freed by recursion, so its depth is kept small).
class JsonTreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonTreeBuilder(const int* line) : line_(line) {}

    // Moves the tree out, so call it once, and only after the parse has succeeded.
    PlanNode TakeRoot() { return std::move(root_); }
    const std::string& Error() const { return error_; }

    bool null() override { return Add(Leaf(PlanNode::Kind::Other)); }
    bool boolean(bool value) override
    {
        PlanNode node = Leaf(PlanNode::Kind::Boolean);
        node.boolean = value;
        return Add(std::move(node));
    }
    bool number_integer(number_integer_t value) override
    {
        PlanNode node = Leaf(PlanNode::Kind::Integer);
        node.integer = value;
        return Add(std::move(node));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        PlanNode node = Leaf(PlanNode::Kind::Integer);
        // The parser reports non-negative integers here, and one above INT64_MAX would turn
        // negative in a plain cast. It is clamped instead: 9223372036854775808 becomes
        // 9223372036854775807.
        node.integer = value > static_cast<number_unsigned_t>(INT64_MAX)
                           ? INT64_MAX
                           : static_cast<std::int64_t>(value);
        return Add(std::move(node));
    }
    bool number_float(number_float_t value, const string_t& /*text*/) override
    {
        PlanNode node = Leaf(PlanNode::Kind::Float);
        node.number = value;
        return Add(std::move(node));
    }
    bool string(string_t& value) override
    {
        PlanNode node = Leaf(PlanNode::Kind::String);
        node.text = value;
        return Add(std::move(node));
    }
    bool binary(binary_t& /*value*/) override { return Add(Leaf(PlanNode::Kind::Other)); }
    bool start_object(std::size_t /*size*/) override { return Open(PlanNode::Kind::Table); }
    bool key(string_t& value) override
    {
        // Returning false stops the parse, and error_ is then what ReadJson reports. The path is
        // built from the pending key of each enclosing table; the innermost level is left out
        // because its key is the repeated one. For {"factors": {"ration": 1, "ration": 2}} level 0
        // gives "factors." and the message starts with factors.ration. Lists have no key and are
        // skipped.
        if (!seen_.back().insert(value).second) {
            std::string path;
            for (std::size_t level = 0; level + 1 < stack_.size(); ++level) {
                if (stack_[level].kind == PlanNode::Kind::Table) {
                    path += keys_[level] + ".";
                }
            }
            error_ = path + value + ": the key is given twice in one table";
            return false;
        }
        keys_.back() = value;
        keyLine_ = *line_;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*size*/) override { return Open(PlanNode::Kind::Array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) override
    {
        // Without the library's "[json.exception.parse_error.101] " in front.
        error_ = error.what();
        if (const std::size_t end = error_.find("] ");
            error_.starts_with("[json.") && end != std::string::npos) {
            error_.erase(0, end + 2);
        }
        return false;
    }

private:
    PlanNode Leaf(PlanNode::Kind kind) const
    {
        PlanNode node;
        node.kind = kind;
        // The last key's line is preferred because the parser finds the end of a number only by
        // reading the character after it, and if that is a newline the counter has already moved
        // on. It also means that the plain values of a list spread over several lines all carry
        // the line of the list's key. Before the first key, the counter itself is used.
        node.line = keyLine_ > 0 ? keyLine_ : *line_;
        return node;
    }
    bool Open(PlanNode::Kind kind)
    {
        // Checked before pushing, so at most 16 containers are open at once, the root object among
        // them.
        if (stack_.size() >= static_cast<std::size_t>(MostPlanNesting)) {
            error_ = "values are nested more than " + std::to_string(MostPlanNesting) +
                     " deep; a plan holds tables of values, lists and ranges";
            return false;
        }
        stack_.push_back(Leaf(kind));
        // Lists get an empty key and an empty set as well, which keeps the three stacks the same
        // height: key() indexes keys_ by the levels of stack_.
        keys_.emplace_back();
        seen_.emplace_back();
        return true;
    }
    bool Close()
    {
        // The finished container must leave all three stacks before Add runs, since Add then looks
        // at the top of stack_ and keys_ to find the parent and the key under which the container
        // belongs.
        PlanNode node = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        seen_.pop_back();
        return Add(std::move(node));
    }
    bool Add(PlanNode node)
    {
        // With nothing open, the value is the whole document.
        if (stack_.empty()) {
            root_ = std::move(node);
        } else if (stack_.back().kind == PlanNode::Kind::Table) {
            stack_.back().members.push_back(PlanMember{keys_.back(), std::move(node)});
        } else {
            stack_.back().items.push_back(std::move(node));
        }
        return true;
    }

    const int* line_;
    // Line of the key read last; 0 until there is one.
    int keyLine_ = 0;
    PlanNode root_;
    std::vector<PlanNode> stack_;
    // For each open container, the key whose value is awaited.
    std::vector<std::string> keys_;
    std::vector<std::unordered_set<std::string>> seen_; // keys of each open object
    std::string error_;
};

// The TOML parser follows a dotted key (a.b.c = 1) by recursion, one level per part, so a key of
// half a million parts would overflow the stack before any check of ours. Such keys are refused
// first: dots outside strings and comments, counted between the marks that end a key.
void CheckTomlKeyDepth(const std::string& text)
{
    int line = 1;
    int dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            dots = 0;
        } else if (c == '#') {
            // Stops just before the newline, so that the branch above counts the line and resets
            // the dots.
            while (i + 1 < text.size() && text[i + 1] != '\n') {
                ++i;
            }
        } else if (c == '"' || c == '\'') {
            // A string, on one line or (tripled quotes) on several: its dots are no key's.
            const bool tripled = text.compare(i, 3, std::string(3, c)) == 0;
            const std::string close = tripled ? std::string(3, c) : std::string(1, c);
            std::size_t end = i + close.size();
            while (end < text.size() && text.compare(end, close.size(), close) != 0 &&
                   (tripled || text[end] != '\n')) {
                // In a double-quoted string a backslash takes the next character with it, so \"
                // does not end the string; single-quoted TOML strings have no escapes. The jump
                // can pass the end of the text, hence the bounds checks and the min below.
                end += (c == '"' && text[end] == '\\') ? 2 : 1;
            }
            for (std::size_t j = i; j < end && j < text.size(); ++j) {
                line += text[j] == '\n' ? 1 : 0;
            }
            const bool closed = end < text.size() && text.compare(end, close.size(), close) == 0;
            // Past the closing quotes, or onto the end of the line that ends an open string.
            i = std::min(closed ? end + close.size() : end, text.size()) - 1;
        } else if (c == '.') {
            // Sixteen dots make a key of 17 parts, whose value would stand at depth 17, which
            // FromToml refuses too; 15 dots pass. Decimal points are counted as well, but a number
            // follows a mark that resets the count.
            if (++dots >= MostPlanNesting) {
                FailNesting(line);
            }
        } else if (c == '=' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',') {
            dots = 0;
        }
    }
}

PlanNode ReadToml(const std::string& text)
{
    // Must come before toml::parse, whose recursion it guards.
    CheckTomlKeyDepth(text);
    try {
        const toml::table table = toml::parse(text);
        return FromTomlTable(table, 1, 0);
    } catch (const toml::parse_error& error) {
        throw PlanError("line " + std::to_string(error.source().begin.line) + ": " +
                        std::string(error.description()));
    }
}

PlanNode ReadJson(const std::string& text)
{
    int line = 1;
    JsonTreeBuilder builder(&line);
    const LineCountingIterator begin(text.data(), &line);
    const LineCountingIterator end(text.data() + text.size(), &line);
    if (!nlohmann::json::sax_parse(begin, end, &builder)) {
        // The counter stands where the parser stopped, so it gives the line of a syntax error, a
        // repeated key or a container opened too deep.
        throw PlanError("line " + std::to_string(line) + ": " + builder.Error());
    }
    PlanNode root = builder.TakeRoot();
    // TOML text always yields a table, but valid JSON may be a bare number or a list.
    if (root.kind != PlanNode::Kind::Table) {
        throw PlanError("line 1: a plan is an object of tables, not " + KindName(root.kind));
    }
    return root;
}

} // namespace

PlanFormat PlanFormatOf(const std::string& fileName)
{
    const std::string suffix = ".json";
    // The size test keeps the subtraction below from wrapping on short names. The match is
    // case-sensitive, so "plan.JSON" is taken for TOML.
    const bool json = fileName.size() >= suffix.size() &&
                      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
    return json ? PlanFormat::Json : PlanFormat::Toml;
}

PlanNode ReadPlanNodes(const std::string& text, PlanFormat format)
{
    return format == PlanFormat::Json ? ReadJson(text) : ReadToml(text);
}

std::string KindName(PlanNode::Kind kind)
{
    switch (kind) {
    case PlanNode::Kind::Integer:
        return "an integer";
    case PlanNode::Kind::Float:
        return "a decimal number";
    case PlanNode::Kind::String:
        return "a string";
    case PlanNode::Kind::Boolean:
        return "true or false";
    case PlanNode::Kind::Array:
        return "a list";
    case PlanNode::Kind::Table:
        return "a table";
    // Covers, among others, a JSON null and a TOML date.
    case PlanNode::Kind::Other:
        break;
    }
    return "an unsupported value";
}

} // namespace morvale
