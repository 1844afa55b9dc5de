/*
 * Turns a run record into one run of bytes and back. Packing walks RecordColumns() and then
 * appends the series rows and agent records, each list led by its count; unpacking walks the same
 * table in the same order, with Unpacker consuming the bytes from the front. No names or type tags
 * are written, so the order of the table and of the FieldsOf visits is the whole format, and both
 * ends must agree on it.
 */
#include "records/RecordPacking.hpp"

#include <cstring>
#include <optional>
#include <type_traits>

namespace morvale {

namespace {

// Copies the object's own bytes, so it suits plain numbers only; a std::string would give its
// internals, which is why PackRecord writes a length and then the characters.
template <typename T> void Append(std::vector<std::byte>& bytes, const T& number)
{
    const auto* first = reinterpret_cast<const std::byte*>(&number);
    bytes.insert(bytes.end(), first, first + sizeof number);
}

// A cursor over bytes that it does not own: the buffer must outlive it. Each read shortens bytes_
// from the front, so reads must follow the order of packing.
class Unpacker {
public:
    explicit Unpacker(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <typename T> T Number()
    {
        T number{};
        // memcpy is used because a number may start at any offset, for instance after a text of
        // odd length, where reading through a cast pointer would be misaligned.
        std::memcpy(&number, Take(sizeof number).data(), sizeof number);
        return number;
    }
    std::string Text()
    {
        const auto length = Number<std::uint64_t>();
        const std::span<const std::byte> text = Take(length);
        return {reinterpret_cast<const char*>(text.data()), text.size()};
    }
    bool AtEnd() const { return bytes_.empty(); }
    std::size_t Left() const { return bytes_.size(); }

private:
    // The one place where bytes are consumed. The count is checked first, as first() and subspan()
    // do not permit more than the span holds; a corrupt text length therefore ends in an exception
    // and not in a read past the end.
    std::span<const std::byte> Take(std::size_t count)
    {
        if (count > bytes_.size()) {
            throw RecordValueError("a packed run record ends early");
        }
        const std::span<const std::byte> taken = bytes_.first(count);
        bytes_ = bytes_.subspan(count);
        return taken;
    }

    std::span<const std::byte> bytes_;
};

// Every field of a series row and an agent record, in one order for both ends.
template <typename Visit> void FieldsOf(SeriesRow& row, const Visit& visit)
{
    visit(row.iteration);
    visit(row.day);
    visit(row.living);
    visit(row.totalFood);
    visit(row.foodEaten);
    visit(row.deaths);
    visit(row.season);
    visit(row.meanFoodUnderLiving);
}

template <typename Visit> void FieldsOf(AgentRecord& agent, const Visit& visit)
{
    visit(agent.agent);
    visit(agent.startX);
    visit(agent.startY);
    visit(agent.endX);
    visit(agent.endY);
    // The optional travels as a flag and a number, and an agent without a death has 0 and -1. When
    // packing, the visits leave both locals alone and the last assignment restores the same value;
    // when unpacking, the visits overwrite them and the assignment sets diedAt from what was read.
    std::int32_t diedAt = agent.diedAt.value_or(-1);
    std::uint8_t died = agent.diedAt.has_value() ? 1 : 0;
    visit(died);
    visit(diedAt);
    agent.diedAt = died != 0 ? std::optional<std::int32_t>(diedAt) : std::nullopt;
    visit(agent.foodEaten);
    visit(agent.cellsMoved);
}

// Takes its items by value because FieldsOf needs references it may write through, while the
// packed record is const.
template <typename Item> void AppendItems(std::vector<std::byte>& bytes, std::vector<Item> items)
{
    Append(bytes, static_cast<std::uint64_t>(items.size()));
    for (Item& item : items) {
        FieldsOf(item, [&bytes](const auto& field) { Append(bytes, field); });
    }
}

template <typename Item> std::vector<Item> TakeItems(Unpacker& unpack, std::size_t smallestItem)
{
    const auto count = unpack.Number<std::uint64_t>();
    // Dividing what is left avoids the overflow that multiplying a huge count could cause. With
    // 100 bytes left and 44 to a row, 2 rows could fit, so a count of 3 is refused.
    if (count > unpack.Left() / smallestItem) {
        throw RecordValueError("a packed run record counts more rows than it holds");
    }
    std::vector<Item> items(static_cast<std::size_t>(count));
    for (Item& item : items) {
        FieldsOf(item, [&unpack](auto& field) {
            field = unpack.Number<std::remove_cvref_t<decltype(field)>>();
        });
    }
    return items;
}

} // namespace

// The alternative held by the value decides how it is written, while UnpackRecord goes by
// column.kind, so each column's read must return its declared kind. Integers take 8 bytes whatever
// the field's width.
std::vector<std::byte> PackRecord(const RunRecord& record)
{
    std::vector<std::byte> bytes;
    for (const RecordColumn& column : RecordColumns()) {
        const ColumnValue value = column.read(record);
        if (const auto* text = std::get_if<std::string>(&value)) {
            Append(bytes, static_cast<std::uint64_t>(text->size()));
            const auto* first = reinterpret_cast<const std::byte*>(text->data());
            bytes.insert(bytes.end(), first, first + text->size());
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            Append(bytes, *integer);
        } else {
            Append(bytes, std::get<double>(value));
        }
    }
    AppendItems(bytes, record.observed.series);
    AppendItems(bytes, record.observed.agents);
    return bytes;
}

RunRecord UnpackRecord(std::span<const std::byte> bytes)
{
    Unpacker unpack(bytes);
    RunRecord record;
    // write applies the column's own checks, so a number outside its field's range or an unknown
    // landscape name is refused here as well.
    for (const RecordColumn& column : RecordColumns()) {
        switch (column.kind) {
        case ColumnKind::Integer:
            column.write(record, unpack.Number<std::int64_t>());
            break;
        case ColumnKind::Text:
            column.write(record, unpack.Text());
            break;
        case ColumnKind::Real:
            column.write(record, unpack.Number<double>());
            break;
        }
    }
    // Each row is 44 bytes at least, each agent 41: a count beyond what is left is refused before
    // anything is allocated for it.
    record.observed.series = TakeItems<SeriesRow>(unpack, 44);
    record.observed.agents = TakeItems<AgentRecord>(unpack, 41);
    // Bytes left over mean that the two ends disagree on the layout, even if each field could be
    // read.
    if (!unpack.AtEnd()) {
        throw RecordValueError("a packed run record runs on past its last column");
    }
    return record;
}

} // namespace morvale
