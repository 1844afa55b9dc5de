/*
 * Formats series rows and agent records as CSV text, with headers built from the column name
 * arrays. The caller supplies the leading key columns as ready text, for header and lines alike,
 * and the fields listed in each line function must keep the order of the matching names.
 */
#include "records/SeriesColumns.hpp"

#include "records/Catalog.hpp"

#include <charconv>
#include <system_error>

namespace morvale {

namespace {

template <std::size_t N>
std::string Header(std::string_view keyHeader, const std::array<std::string_view, N>& names)
{
    std::string text(keyHeader);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // No comma goes before the first name, so a key header that is not empty must end with its
        // own; the same holds for keyFields in the lines.
        text += i == 0 ? "" : ",";
        text += names[i];
    }
    return text + '\n';
}

// Fields are joined as they are, without CSV quoting, so they must hold no comma, quote or line
// break.
void AppendFields(std::string& out, std::initializer_list<std::string> fields)
{
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) {
            out += ',';
        }
        out += field;
        first = false;
    }
    out += '\n';
}

} // namespace

std::string SeasonText(std::int32_t season)
{
    // A negative season gives an empty field; an index past the last season throws InputError from
    // Name.
    return season < 0 ? std::string() : Seasons().Name(season);
}

std::string ExactDouble(double value)
{
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1", whatever the locale. It adds no terminating zero, hence the end taken
    // from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("nan");
}

std::string SeriesCsvHeader(std::string_view keyHeader)
{
    return Header(keyHeader, SeriesColumnNames);
}

std::string AgentCsvHeader(std::string_view keyHeader)
{
    return Header(keyHeader, AgentColumnNames);
}

void AppendSeriesCsvLine(std::string& out, std::string_view keyFields, const SeriesRow& row)
{
    out += keyFields;
    AppendFields(out, {std::to_string(row.iteration), std::to_string(row.day),
                       std::to_string(row.living), std::to_string(row.totalFood),
                       std::to_string(row.foodEaten), std::to_string(row.deaths),
                       SeasonText(row.season), ExactDouble(row.meanFoodUnderLiving)});
}

// An agent with no death iteration leaves that field empty, which keeps it distinct from a death
// at iteration 0.
void AppendAgentCsvLine(std::string& out, std::string_view keyFields, const AgentRecord& agent)
{
    out += keyFields;
    AppendFields(out, {std::to_string(agent.agent), std::to_string(agent.startX),
                       std::to_string(agent.startY), std::to_string(agent.endX),
                       std::to_string(agent.endY),
                       agent.diedAt ? std::to_string(*agent.diedAt) : std::string(),
                       std::to_string(agent.foodEaten), std::to_string(agent.cellsMoved)});
}

} // namespace morvale
