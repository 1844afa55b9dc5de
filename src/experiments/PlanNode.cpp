/*
 * Turns a plan's text, TOML or JSON, into one common tree of PlanNode values, so that code reading
 * a plan need not know which format it came in. TOML is parsed whole by toml++ and its tree is
 * then copied node by node; JSON is read as a stream of parser events, from which the tree is
 * assembled on a stack. Each node carries a line number for messages, and syntax errors from both
 * parsers leave here as PlanError, beginning with "line N: ".
 */
#include "experiments/PlanNode.hpp"

#include "experiments/Plan.hpp"

#include <iterator>
#include <nlohmann/json.hpp>
#include <toml++/toml.h>
#include <utility>

namespace morvale {

namespace {

// Declared ahead because tables and values convert each other recursively.
PlanNode FromToml(const toml::node& node, int line);

// Members come out in the order toml++ iterates its table, which is sorted by key and not the
// order of the text; the JSON path keeps the text's order.
PlanNode FromTomlTable(const toml::table& table, int line)
{
    PlanNode result;
    result.kind = PlanNode::Kind::Table;
    result.line = line;
    for (const auto& [key, value] : table) {
        // A source line of 0 means toml++ has no position for the key, so the enclosing table's
        // line stands in.
        const int keyLine = static_cast<int>(key.source().begin.line);
        result.members.push_back(
            PlanMember{std::string(key.str()), FromToml(value, keyLine > 0 ? keyLine : line)});
    }
    return result;
}

// `line` is the line of the key or list item that led here, and the fallback for anything inside
// that has no position of its own.
PlanNode FromToml(const toml::node& node, int line)
{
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
            result.items.push_back(FromToml(item, itemLine > 0 ? itemLine : line));
        }
        break;
    case toml::node_type::table:
        return FromTomlTable(*node.as_table(), line);
    // Dates and times end up here; they are kept as Other, so the kind can still be refused with
    // its line.
    default:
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
        // The copy shares the line counter with the original through the pointer, and only the
        // original advances, so a newline is counted once.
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

// Builds the tree from the parser's events; a value takes the line of its key.
class JsonTreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    // `line` must outlive the builder and be the counter that the iterators advance during the
    // parse.
    explicit JsonTreeBuilder(const int* line) : line_(line) {}

    // Moves the tree out, so it can be taken once, after a parse that succeeded.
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
    // The parser sends non-negative integers here and negative ones to number_integer. Values
    // above INT64_MAX are held at INT64_MAX, because a plain cast would turn 9223372036854775808
    // into a negative number; a range check on the result still sees something huge.
    bool number_unsigned(number_unsigned_t value) override
    {
        PlanNode node = Leaf(PlanNode::Kind::Integer);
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
    bool start_object(std::size_t /*size*/) override
    {
        stack_.push_back(Leaf(PlanNode::Kind::Table));
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& value) override
    {
        // The key waits here until its value is complete, which for a nested table or list is only
        // when that closes.
        keys_.back() = value;
        keyLine_ = *line_;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*size*/) override
    {
        stack_.push_back(Leaf(PlanNode::Kind::Array));
        keys_.emplace_back();
        return true;
    }
    bool end_array() override { return Close(); }
    // Returning false stops the parse and makes sax_parse return false; the message is kept for
    // ReadJson to throw.
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) override
    {
        error_ = error.what();
        return false;
    }

private:
    PlanNode Leaf(PlanNode::Kind kind) const
    {
        PlanNode node;
        node.kind = kind;
        // Before the first key there is no key line, so the root takes the line reached so far.
        // Items of a list take the line of the latest key, not their own.
        node.line = keyLine_ > 0 ? keyLine_ : *line_;
        return node;
    }
    // Both stacks are popped before Add, so the finished container is filed under its parent's
    // key. In {"a": {"b": 1}}, closing the inner table drops "b" and leaves "a" on top, and the
    // table becomes member "a" of the root.
    bool Close()
    {
        PlanNode node = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return Add(std::move(node));
    }
    bool Add(PlanNode node)
    {
        // An empty stack means the value is the whole document: a bare scalar, or the outermost
        // container just closed.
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
    int keyLine_ = 0;
    PlanNode root_;
    std::vector<PlanNode> stack_;
    // Parallel to stack_, one entry per open container; a list's entry stays empty and unused, but
    // keeps the two in step.
    std::vector<std::string> keys_;
    std::string error_;
};

PlanNode ReadToml(const std::string& text)
{
    try {
        const toml::table table = toml::parse(text);
        return FromTomlTable(table, 1);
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
    // The parser copies the iterators, yet every copy advances the same `line`, so on failure it
    // holds the line where reading stopped.
    if (!nlohmann::json::sax_parse(begin, end, &builder)) {
        throw PlanError("line " + std::to_string(line) + ": " + builder.Error());
    }
    PlanNode root = builder.TakeRoot();
    // TOML's root is a table by definition, but JSON may hold any value at the top: [1] is refused
    // here as "a list".
    if (root.kind != PlanNode::Kind::Table) {
        throw PlanError("line 1: a plan is an object of tables, not " + KindName(root.kind));
    }
    return root;
}

} // namespace

PlanFormat PlanFormatOf(const std::string& fileName)
{
    const std::string suffix = ".json";
    // The size test must come first: for a shorter name the subtraction would wrap and compare
    // would throw. The match is case-sensitive, so "plan.JSON" is read as TOML.
    const bool json = fileName.size() >= suffix.size() &&
                      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
    return json ? PlanFormat::Json : PlanFormat::Toml;
}

PlanNode ReadPlanNodes(const std::string& text, PlanFormat format)
{
    return format == PlanFormat::Json ? ReadJson(text) : ReadToml(text);
}

// The phrases carry their own article, so that they fit into a sentence such as "not a list".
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
    case PlanNode::Kind::Other:
        break;
    }
    return "an unsupported value";
}

} // namespace morvale
