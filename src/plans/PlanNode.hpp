// A plan file as a tree of values with the line each came from, whichever format it was written
// in (TOML or JSON), so that one set of checks can name the key and line of every mistake.
// Built by ReadPlanNodes; plain data, owned by whoever parsed the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// A table's key and value. A struct of our own rather than std::pair: a pair of an incomplete
// PlanNode may not be named inside PlanNode itself, and clang refuses it.
struct PlanMember;

struct PlanNode {
    enum class Kind { Integer, Float, String, Boolean, Array, Table, Other };

    Kind kind = Kind::Other;
    std::int64_t integer = 0;
    double number = 0;
    std::string text;
    bool boolean = false;
    std::vector<PlanNode> items;     // Array
    std::vector<PlanMember> members; // Table, in file order
    int line = 0;
};

struct PlanMember {
    std::string key;
    PlanNode value;
};

enum class PlanFormat { Toml, Json };

// The format a plan file's name suggests: JSON for ".json", TOML otherwise.
PlanFormat PlanFormatOf(const std::string& fileName);

// Parses the text into the tree. Throws PlanError naming the line of a syntax error.
PlanNode ReadPlanNodes(const std::string& text, PlanFormat format);

// A name for the node's kind in messages ("an integer", "a list", ...).
std::string KindName(PlanNode::Kind kind);

} // namespace morvale
