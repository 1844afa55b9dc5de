/*
 * Turns the catalogue's name lists, the plan limits and the record's columns into one Markdown
 * text. One builder per section loops over its list and joins a heading and a row for each entry,
 * and the public function strings the sections together. Cells go in as they are, so a name or
 * meaning must hold no '|' and no line break.
 */
#include "drive/ModelTables.hpp"

#include "plans/Limits.hpp"
#include "records/Catalog.hpp"
#include "records/RecordColumns.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvale::drive {

namespace {

// Gives four cells, to match the four columns Heading opens; change both together.
std::string Row(std::string_view name, std::string_view range, std::string_view unit,
                std::string_view meaning)
{
    return "| `" + std::string(name) + "` | " + std::string(range) + " | " + std::string(unit) +
           " | " + std::string(meaning) + " |\n";
}

// The dashes row needs as many cells as the title row, or Markdown shows plain text in place of a
// table.
std::string Heading(std::string_view title, std::string_view first, std::string_view second)
{
    return "### " + std::string(title) + "\n\n| " + std::string(first) + " | " +
           std::string(second) + " | unit | meaning |\n|---|---|---|---|\n";
}

std::string Between(const SettingLimits& limits)
{
    return std::to_string(limits.lowest) + " to " + std::to_string(limits.highest);
}

// A catalogue list: each entry's index is what --landscape and --move take beside its name. Its
// entries have no unit, so the table has no unit column.
std::string ChoicesTable(std::string_view title, const NameList& list)
{
    std::string text =
        "### " + std::string(title) + "\n\n| name | index | meaning |\n|---|---|---|\n";
    for (std::int32_t i = 0; i < list.Size(); ++i) {
        text +=
            "| `" + list.Name(i) + "` | " + std::to_string(i) + " | " + list.Meaning(i) + " |\n";
    }
    return text;
}

// The values a plan accepts for a factor: the rows of the one table of limits.
std::string FactorRange(Factor factor)
{
    // Without a default, a compiler that warns of unhandled enumerators points here when a Factor
    // is added; the return below serves only values outside the enumeration.
    switch (factor) {
    case Factor::Landscape:
        return "a landscape name, index 0 to " + std::to_string(Landscapes().Size() - 1);
    case Factor::Move:
        return "a move rule name, index 0 to " + std::to_string(Moves().Size() - 1);
    case Factor::Population:
        return Between(limits::Population);
    case Factor::Patches:
        return Between(limits::Patches);
    case Factor::Width:
        return Between(limits::Width);
    case Factor::Ration:
        return Between(limits::Ration);
    case Factor::Fall:
    case Factor::Winter:
    case Factor::Spring:
    case Factor::Summer:
        return "a picture file";
    }
    return "";
}

std::string FactorsTable()
{
    std::string text = Heading("Factors", "factor", "range");
    for (std::int32_t i = 0; i < Factors().Size(); ++i) {
        const std::string& name = Factors().Name(i);
        // A factor must have a record column of the same name, as the lookup's result is
        // dereferenced untested. The cast below also needs Factors() in the order of the Factor
        // enumeration.
        const RecordColumn& column = RecordColumns()[*ColumnIndex(name)];
        text += Row(name, FactorRange(static_cast<Factor>(i)), column.unit, column.meaning);
    }
    return text;
}

std::string_view KindName(ColumnKind kind)
{
    // In the order of ColumnKind: Integer, Text, Real.
    constexpr std::array<std::string_view, 3> names{"whole number", "text", "real number"};
    // at() throws for a kind without a name here, where [] would read past the array.
    return names.at(static_cast<std::size_t>(kind));
}

std::string OutcomesTable()
{
    std::string text = Heading("Outcomes", "outcome", "kind");
    for (std::size_t i = 0; i < OutcomeCount(); ++i) {
        const RecordColumn& column = OutcomeColumn(i);
        text += Row(column.name, KindName(column.kind), column.unit, column.meaning);
    }
    return text;
}

} // namespace

std::string ModelTablesMarkdown()
{
    // Each table ends its last line itself, so the added "\n" is the blank line before the next
    // heading.
    return ChoicesTable("Landscapes", Landscapes()) + "\n" + ChoicesTable("Move rules", Moves()) +
           "\n" + FactorsTable() + "\n" + OutcomesTable();
}

} // namespace morvale::drive
