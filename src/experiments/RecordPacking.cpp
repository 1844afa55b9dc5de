/*
 * Converts a run record to a flat run of bytes and back. Both directions walk RecordColumns() in
 * the same order, and nothing in the bytes names a column or its type, so packer and unpacker must
 * share the same column list. Numbers are stored in the machine's own layout.
 */
#include "experiments/RecordPacking.hpp"

#include <cstring>

namespace morvale {

namespace {

// T must be trivially copyable, since its raw bytes are stored.
template <typename T> void Append(std::vector<std::byte>& bytes, const T& number)
{
    const auto* first = reinterpret_cast<const std::byte*>(&number);
    bytes.insert(bytes.end(), first, first + sizeof number);
}

class Unpacker {
public:
    explicit Unpacker(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <typename T> T Number()
    {
        // Copied with memcpy because the bytes may lie at any alignment, for instance after a text
        // of odd length.
        T number{};
        std::memcpy(&number, Take(sizeof number).data(), sizeof number);
        return number;
    }
    std::string Text()
    {
        // The length comes first as 8 bytes, so "abc" takes 11 bytes and an empty text 8.
        const auto length = Number<std::uint64_t>();
        const std::span<const std::byte> text = Take(length);
        return {reinterpret_cast<const char*>(text.data()), text.size()};
    }
    bool AtEnd() const { return bytes_.empty(); }

private:
    std::span<const std::byte> Take(std::size_t count)
    {
        // Checked before first(), whose behaviour is undefined for a count beyond the span; a
        // damaged length therefore throws too.
        if (count > bytes_.size()) {
            throw RecordValueError("a packed run record ends early");
        }
        const std::span<const std::byte> taken = bytes_.first(count);
        bytes_ = bytes_.subspan(count);
        return taken;
    }

    std::span<const std::byte> bytes_;
};

} // namespace

std::vector<std::byte> PackRecord(const RunRecord& record)
{
    std::vector<std::byte> bytes;
    for (const RecordColumn& column : RecordColumns()) {
        // The layout follows the type the value holds, while UnpackRecord goes by column.kind, so
        // a column's read must return the type its kind stands for.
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
    return bytes;
}

RunRecord UnpackRecord(std::span<const std::byte> bytes)
{
    Unpacker unpack(bytes);
    RunRecord record;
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
    // Leftover bytes mean the data was packed with other columns, so the record is refused.
    if (!unpack.AtEnd()) {
        throw RecordValueError("a packed run record runs on past its last column");
    }
    return record;
}

} // namespace morvale
