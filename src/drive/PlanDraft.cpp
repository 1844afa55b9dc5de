/*
 * Turns a draft, whose numbers are text as typed, into a TOML plan, and a parsed plan back into a
 * draft. FieldLines holds how each field is written; TomlOf joins those lines under their table
 * headings, for one field or for the whole draft. CheckDraft feeds both forms to ParsePlan, so the
 * limits on values stay with the plan reader and are not repeated here. DraftOfPlan is the way
 * back, which the template and loaded files take. The only state shared between calls is constant.
 */
#include "drive/PlanDraft.hpp"

#include "world/Errors.hpp"

#include "drive/StoredPlan.hpp"
#include "export/AtomicFile.hpp"
#include "plans/InputFiles.hpp"
#include "records/Catalog.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

namespace morvale::drive {

namespace {

// The name every message of a checked draft starts with, taken off again before it is shown.
const std::string DraftSource = "draft.toml";

// Text of nothing but white space gives "", which is why the second search below always finds a
// character.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string TomlString(const std::string& text)
{
    std::string quoted = "\"";
    // The unsigned casts matter where char is signed: the bytes of a UTF-8 letter are negative
    // there and would pass for control characters. As it is, they are copied unchanged.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            // Room for the backslash, the u, four digits and the closing null: seven of the eight.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c) & 0xFFU);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// A whole number as TOML writes it, or the text as a string, which the reader then refuses with
// its own words. Longer numbers than 64 bits hold are strings too.
std::string TomlNumber(const std::string& text)
{
    const std::string value = Trimmed(text);
    std::size_t digits = value.size();
    std::size_t start = 0;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        start = 1;
        --digits;
    }
    // Eighteen digits fit a signed 64-bit number whatever they are, nineteen may not. The test for
    // at least one digit is needed because all_of is true of an empty range, so a lone "-" would
    // otherwise count as a number.
    const bool number =
        digits > 0 && digits <= 18 &&
        std::all_of(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    // " 12 " comes out as 12, and "1.5" as a quoted string.
    return number ? value : TomlString(value);
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i > 0 ? ", " : "";
        text += items[i];
    }
    return text;
}

std::string TomlArray(const std::vector<std::string>& items)
{
    return '[' + Joined(items) + ']';
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// "10", "10, 20, 30" or "1 to 12 step 2" as a TOML value.
std::string TomlNumbers(const std::string& text)
{
    if (Trimmed(text).empty()) {
        return "[]";
    }
    const std::vector<std::string> words = Words(text);
    // The sizes are tested first, so words[1] and words[3] exist when read. "1 to 12 step 2" is
    // five words and becomes { from = 1, to = 12, step = 2 }; "1 to 12" is three and takes step 1.
    // Any other wording falls through to the list below.
    if ((words.size() == 3 || words.size() == 5) && words[1] == "to" &&
        (words.size() == 3 || words[3] == "step")) {
        return "{ from = " + TomlNumber(words[0]) + ", to = " + TomlNumber(words[2]) +
               ", step = " + (words.size() == 5 ? TomlNumber(words[4]) : std::string("1")) + " }";
    }
    std::vector<std::string> items;
    std::string item;
    std::istringstream stream(text);
    // getline yields no empty item after a final comma, so "10," gives one item; an empty place
    // between commas, as in "10,,20", does give one, written as an empty string.
    while (std::getline(stream, item, ',')) {
        items.push_back(TomlNumber(item));
    }
    // A single value is written bare, but a trailing comma asks for a list: "10" gives 10 and
    // "10," gives [10]. The text is not blank here, so back() has a character to read.
    if (items.size() == 1 && Trimmed(text).back() != ',') {
        return items.front();
    }
    return TomlArray(items);
}

// An index outside the list has no name to write, so its number goes in and the reader judges it.
std::string TomlNames(const std::vector<std::int32_t>& indexes, const NameList& names)
{
    std::vector<std::string> items;
    for (const std::int32_t index : indexes) {
        const bool known = index >= 0 && index < names.Size();
        items.push_back(known ? TomlString(names.Name(index)) : std::to_string(index));
    }
    return TomlArray(items);
}

std::string TomlStrings(const std::vector<std::string>& texts)
{
    std::vector<std::string> items;
    for (const std::string& text : texts) {
        items.push_back(TomlString(text));
    }
    return TomlArray(items);
}

// One line of a table per field, each a function of the draft, so that a field can be written
// (and checked) alone.
struct FieldLine {
    DraftField field;
    const char* table;
    // An empty result means the field is left out of the plan.
    std::string (*line)(const PlanDraft&);
};

// The picture lists are indexed from Fall, so the four seasons must stay next to each other in
// Factor, in the order of draft.pictures.
std::string SeasonLine(const PlanDraft& draft, Factor factor)
{
    const auto season = static_cast<std::size_t>(factor) - static_cast<std::size_t>(Factor::Fall);
    if (draft.pictures[season].empty()) {
        return {};
    }
    return FactorName(factor) + " = " + TomlStrings(draft.pictures[season]);
}

// Fields of one table must stay together: TomlOf opens a heading whenever the table changes, and
// TOML does not allow the same table to be opened twice.
const std::vector<FieldLine>& FieldLines()
{
    static const std::vector<FieldLine> lines{
        {DraftField::Seed, "experiment",
         [](const PlanDraft& d) { return "seed = " + TomlNumber(d.seed); }},
        {DraftField::Replicates, "experiment",
         [](const PlanDraft& d) {
             // A search has its own replicates, written with the search table. CheckDraft then
             // gives the reader an empty text for this field.
             return d.search ? std::string() : "replicates = " + TomlNumber(d.replicates);
         }},
        {DraftField::MaxIterations, "experiment",
         [](const PlanDraft& d) { return "max_iterations = " + TomlNumber(d.maxIterations); }},
        {FactorField(Factor::Landscape), "factors",
         [](const PlanDraft& d) { return "landscape = " + TomlNames(d.landscapes, Landscapes()); }},
        {FactorField(Factor::Move), "factors",
         [](const PlanDraft& d) { return "move = " + TomlNames(d.moves, Moves()); }},
        {FactorField(Factor::Population), "factors",
         [](const PlanDraft& d) { return "population = " + TomlNumbers(d.population); }},
        {FactorField(Factor::Patches), "factors",
         [](const PlanDraft& d) { return "patches = " + TomlNumbers(d.patches); }},
        {FactorField(Factor::Width), "factors",
         [](const PlanDraft& d) { return "width = " + TomlNumbers(d.width); }},
        {FactorField(Factor::Fall), "factors",
         [](const PlanDraft& d) { return SeasonLine(d, Factor::Fall); }},
        {FactorField(Factor::Winter), "factors",
         [](const PlanDraft& d) { return SeasonLine(d, Factor::Winter); }},
        {FactorField(Factor::Spring), "factors",
         [](const PlanDraft& d) { return SeasonLine(d, Factor::Spring); }},
        {FactorField(Factor::Summer), "factors",
         [](const PlanDraft& d) { return SeasonLine(d, Factor::Summer); }},
        {FactorField(Factor::Ration), "factors",
         [](const PlanDraft& d) { return "ration = " + TomlNumbers(d.ration); }},
        {DraftField::RecordEvery, "record",
         [](const PlanDraft& d) {
             // Two keys in one entry, so a problem with either is reported under RecordEvery.
             return d.record ? "every = " + TomlNumber(d.recordEvery) +
                                   "\nagents = " + (d.recordAgents ? "true" : "false")
                             : std::string();
         }},
    };
    return lines;
}

// A full grid is written as no design table at all. For the others the kind's number is its index
// in DesignKinds(), so the list and the enumeration must keep one order.
std::string DesignTable(const PlanDesign& design)
{
    if (design.kind == DesignKind::FullGrid) {
        return {};
    }
    std::string table = "\n[design]\nkind = " +
                        TomlString(DesignKinds().Name(static_cast<std::int32_t>(design.kind))) +
                        '\n';
    if (design.kind == DesignKind::Morris) {
        table += "trajectories = " + std::to_string(design.trajectories) +
                 "\nlevels = " + std::to_string(design.levels) + '\n';
    } else {
        table += "samples = " + std::to_string(design.samples) + '\n';
    }
    if (!design.cross.empty()) {
        std::vector<std::string> names;
        for (const Factor factor : design.cross) {
            names.push_back(FactorName(factor));
        }
        table += "cross = " + TomlStrings(names) + '\n';
    }
    return table;
}

// Every field and the design (or only one field) under its table, in the reader's order.
std::string TomlOf(const PlanDraft& draft, std::optional<DraftField> only = std::nullopt)
{
    std::string text;
    std::string table;
    for (const FieldLine& entry : FieldLines()) {
        // A field written alone still gets its heading: a ration of "10" gives "[factors]", then
        // "ration = 10".
        if (only && entry.field != *only) {
            continue;
        }
        const std::string line = entry.line(draft);
        if (line.empty()) {
            continue;
        }
        if (table != entry.table) {
            table = entry.table;
            text += text.empty() ? "[" : "\n[";
            text += table;
            text += "]\n";
        }
        text += line + '\n';
    }
    // The design and the search take the factors, so they are only ever checked with all of
    // them.
    if (!only) {
        text += DesignTable(draft.design);
        if (draft.search) {
            text += "\n[search]\n" + SearchTableToml(*draft.search);
        }
    }
    return text;
}

// The reader's message without the draft's name and line: "factors.ration: 200 is out of range"
// becomes the field ration and the reason "200 is out of range".
DraftProblem ProblemOf(const std::string& message)
{
    std::string rest = message;
    if (rest.rfind(DraftSource + ": ", 0) == 0) {
        rest.erase(0, DraftSource.size() + 2);
    }
    if (rest.rfind("line ", 0) == 0) {
        const auto colon = rest.find(": ");
        if (colon != std::string::npos) {
            rest.erase(0, colon + 2);
        }
    }
    const auto colon = rest.find(": ");
    // What precedes the colon is a key only if it has no space in it; a sentence with a colon
    // further on stays whole. An unknown key also keeps the full text, so that the key is still
    // shown.
    if (colon != std::string::npos && rest.find(' ') > colon) {
        const DraftField field = FieldOfKey(rest.substr(0, colon));
        if (field != DraftField::Whole) {
            return {field, rest.substr(colon + 2)};
        }
    }
    return {DraftField::Whole, rest};
}

// Evenly stepped lists of three or more values read back as the range that makes them.
std::string NumbersText(const std::vector<std::int32_t>& values)
{
    // 1, 3, 5, 7 becomes "1 to 7 step 2", while 10, 20 stays "10, 20". Repeated or falling values
    // have a step below 1 and stay a list, which keeps their order. TomlNumbers reads both forms.
    const auto count = values.size();
    if (count >= 3) {
        // Taken in 64 bits, since the difference of two 32-bit values can overflow 32.
        const std::int64_t step = std::int64_t{values[1]} - values[0];
        bool even = step >= 1;
        for (std::size_t i = 2; even && i < count; ++i) {
            even = std::int64_t{values[i]} - values[i - 1] == step;
        }
        if (even) {
            return std::to_string(values.front()) + " to " + std::to_string(values.back()) +
                   (step == 1 ? "" : " step " + std::to_string(step));
        }
    }
    std::vector<std::string> items;
    for (const std::int32_t value : values) {
        items.push_back(std::to_string(value));
    }
    return Joined(items);
}

} // namespace

std::string GroupedNumber(std::int64_t number)
{
    const std::string digits = std::to_string(number);
    const std::size_t sign = number < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: 1234567 gives "1,234,567".
        // Testing i > sign keeps one from coming first, so -123 does not become "-,123".
        if (i > sign && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::optional<std::string> DraftCheck::ProblemOf(DraftField field) const
{
    // The first problem of a field wins; CheckDraft puts the reader's before those of the
    // pictures.
    for (const DraftProblem& problem : problems) {
        if (problem.field == field) {
            return problem.reason;
        }
    }
    return std::nullopt;
}

std::string DraftCheck::RunCountText() const
{
    if (!plan) {
        return problems.empty() ? std::string() : problems.front().reason;
    }
    const auto counted = [](std::int64_t count, const std::string& what) {
        return GroupedNumber(count) + ' ' + what + (count == 1 ? "" : "s");
    };
    if (plan->search) {
        // The search picks its points as it goes, and a candidate met again is not run again.
        const PlanSearch& search = *plan->search;
        return "a search of at most " + counted(search.RunBound(), "run") + " = " +
               counted(search.evaluations, "evaluation") + " x " +
               counted(search.replicates, "replicate") + " and a re-check of " +
               GroupedNumber(search.recheck) + " x " +
               counted(search.recheckReplicates, "replicate");
    }
    // Reads like "60 runs = 12 points x 5 replicates".
    return counted(RunCount(*plan), "run") + " = " + counted(PointCount(*plan), "point") + " x " +
           counted(plan->replicates, "replicate");
}

std::string PlanToml(const PlanDraft& draft)
{
    return "# An experiment plan; run it with: morvale-cli experiment <this file>\n" +
           TomlOf(draft);
}

namespace {

// A picture that cannot be read is the season field's problem, told with the field's name: the
// runs would otherwise fail one by one once started, naming a line of a file nobody sees.
void CheckPictures(const PlanDraft& draft, DraftCheck& check)
{
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        const auto factor = static_cast<Factor>(static_cast<std::size_t>(Factor::Fall) + season);
        for (const std::string& path : draft.pictures[season]) {
            std::string reason;
            std::error_code error;
            // With an error code given, exists() does not throw; a path that cannot be looked up
            // counts as missing.
            if (!std::filesystem::exists(path, error)) {
                reason = "there is no file " + path;
            }
            // Tried for a missing file too; if it throws, its message replaces the one above.
            try {
                CheckPictureFile(path);
            } catch (const PictureError& notAPicture) {
                reason = notAPicture.what();
            }
            if (!reason.empty()) {
                check.problems.push_back({FactorField(factor), FactorName(factor) + ": " + reason});
                // One unreadable picture is enough for the season, so a field gets at most one
                // problem from here.
                break;
            }
        }
    }
}

} // namespace

// Checks in two passes. The reader throws at its first error, so each field is first parsed alone,
// and one bad field does not hide the others. Only when all of them pass is the whole draft
// parsed, which finds what depends on several fields, the design or the search. The plan is
// therefore set only when there are no problems.
DraftCheck CheckDraft(const PlanDraft& draft)
{
    DraftCheck check;
    for (const FieldLine& entry : FieldLines()) {
        try {
            ParsePlan(TomlOf(draft, entry.field), DraftSource);
        } catch (const PlanError& error) {
            DraftProblem problem = ProblemOf(error.what());
            // The text held this field alone, so the problem is filed under it even where the
            // message names no key that FieldOfKey knows.
            problem.field = entry.field;
            check.problems.push_back(std::move(problem));
        }
    }
    CheckPictures(draft, check);
    if (!check.problems.empty()) {
        return check;
    }
    try {
        // Parses the same text SaveDraft writes, so a draft that passes here is saved as the plan
        // that was checked.
        check.plan = ParsePlan(PlanToml(draft), DraftSource);
    } catch (const PlanError& error) {
        check.problems.push_back(ProblemOf(error.what()));
    }
    return check;
}

PlanDraft DraftOfPlan(const Plan& plan)
{
    PlanDraft draft;
    draft.seed = std::to_string(plan.seed);
    draft.replicates = std::to_string(plan.replicates);
    // An unset limit becomes the default as a visible number, and is written out as such when the
    // draft is saved.
    draft.maxIterations = std::to_string(plan.maxIterations.value_or(DefaultMaxIterations));
    const PlanFactors& f = plan.factors;
    draft.landscapes = f.landscape;
    draft.moves = f.move;
    draft.population = NumbersText(f.population);
    draft.patches = NumbersText(f.patches);
    draft.width = NumbersText(f.width);
    draft.ration = NumbersText(f.ration);
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        // The reader's default of no picture is one empty path.
        if (f.pictures[season] != std::vector<std::string>{""}) {
            draft.pictures[season] = f.pictures[season];
        }
    }
    draft.record = plan.record.has_value();
    // Without a record the draft keeps its own initial values for these two, ready for when
    // recording is switched on.
    if (plan.record) {
        draft.recordEvery = std::to_string(plan.record->every);
        draft.recordAgents = plan.record->agents;
    }
    draft.design = plan.design;
    draft.search = plan.search;
    if (plan.search) {
        // The plan's replicates are the search's and the re-check's together.
        draft.replicates = std::to_string(plan.search->replicates);
    }
    return draft;
}

PlanDraft TemplateDraft()
{
    return DraftOfPlan(ParsePlan(PlanTemplate(), "the template plan"));
}

// Only the plan's values survive: comments and layout in the file are gone once the draft is saved
// over it. The reader's errors pass to the caller.
PlanDraft LoadDraft(const std::string& path)
{
    const PlanText text = ReadPlan(path);
    return DraftOfPlan(ParsePlan(text.text, text.source));
}

// Saves the draft as it stands, with no check; call CheckDraft first where the plan has to be
// valid.
void SaveDraft(const PlanDraft& draft, const std::string& path)
{
    WriteFileAtomically(path, PlanToml(draft));
}

DraftField FieldOfKey(const std::string& key)
{
    static const std::vector<std::pair<std::string, DraftField>> prefixes{
        {"experiment.seed", DraftField::Seed},
        {"experiment.replicates", DraftField::Replicates},
        {"experiment.max_iterations", DraftField::MaxIterations},
        {"record", DraftField::RecordEvery},
        {"design", DraftField::Design},
    };
    // Matching by prefix sends "record.every" and "record.agents" to the same field, as their
    // shared line in FieldLines requires.
    for (const auto& [prefix, field] : prefixes) {
        if (key.rfind(prefix, 0) == 0) {
            return field;
        }
    }
    if (key.rfind("factors.", 0) == 0) {
        // Takes the part between the first dot and the next: "factors.ration.step" gives "ration".
        // With no second dot the length comes out huge and substr stops at the end of the key.
        const std::string name = key.substr(8, key.find('.', 8) - 8);
        if (const std::optional<std::int32_t> factor = Factors().Find(name)) {
            return FactorField(static_cast<Factor>(*factor));
        }
    }
    // Keys without a field of their own, those of the search among them, concern the draft as a
    // whole.
    return DraftField::Whole;
}

} // namespace morvale::drive
