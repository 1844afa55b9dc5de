/*
 * Walks a plan dict depth first, builds the matching JSON value and dumps it as text. ToJson calls
 * itself for each dict item and list element and passes two things down: the path so far, such as
 * factors.ration.from, which Where puts into the error messages, and the depth, which bounds the
 * recursion. An error leaves as an exception, so no partial text is returned.
 */
#include "PlanDict.hpp"

#include "world/Errors.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace morvale::python {

namespace {

// A plan's deepest value is a range's bound: [factors] -> ration -> {from} -> 1. Anything far
// deeper is junk, and stopping early keeps a self-containing dict from recursing forever.
constexpr int MaxDepth = 16;

std::string Where(const std::string& path)
{
    return "plan: " + (path.empty() ? std::string("the top level") : path) + ": ";
}

nlohmann::ordered_json ToJson(const py::handle& value, const std::string& path, int depth)
{
    // The top level is depth 0, so a value at depth 16 still passes and one at 17 is refused.
    if (depth > MaxDepth) {
        throw MorvaleError(Where(path) + "nested deeper than a plan goes (" +
                           std::to_string(MaxDepth) + " levels)");
    }
    if (value.is_none()) {
        return nullptr;
    }
    // Python's bool is a subclass of int, so it must be tested first or True would become 1.
    if (py::isinstance<py::bool_>(value)) {
        return value.cast<bool>();
    }
    if (py::isinstance<py::int_>(value)) {
        // overflow is 1 above the signed range and -1 below it. 2^63 overflows but fits the
        // unsigned read; 2^64 fails that too, and its pending Python error is cleared before
        // py::str is called for the message.
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        if (overflow > 0) {
            const unsigned long long large = PyLong_AsUnsignedLongLong(value.ptr());
            if (PyErr_Occurred() == nullptr) {
                return static_cast<std::uint64_t>(large);
            }
            PyErr_Clear();
        }
        if (overflow != 0) {
            throw MorvaleError(Where(path) + py::str(value).cast<std::string>() +
                               " does not fit in 64 bits");
        }
        return static_cast<std::int64_t>(number);
    }
    if (py::isinstance<py::float_>(value)) {
        const double number = value.cast<double>();
        // The JSON library would write NaN or an infinity as null, silently changing the plan.
        if (!std::isfinite(number)) {
            throw MorvaleError(Where(path) + py::repr(value).cast<std::string>() +
                               " is not a number a plan can hold");
        }
        return number;
    }
    if (py::isinstance<py::str>(value)) {
        return value.cast<std::string>();
    }
    if (py::isinstance<py::dict>(value)) {
        // ordered_json keeps the keys in the dict's own order; the plain json type would sort
        // them.
        nlohmann::ordered_json table = nlohmann::ordered_json::object();
        for (const auto& [key, item] : value.cast<py::dict>()) {
            if (!py::isinstance<py::str>(key)) {
                throw py::type_error(Where(path) + "the key " + py::repr(key).cast<std::string>() +
                                     " is not a str");
            }
            const std::string name = key.cast<std::string>();
            table[name] = ToJson(item, path.empty() ? name : path + "." + name, depth + 1);
        }
        return table;
    }
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        std::size_t index = 0;
        for (const py::handle item : value) {
            list.push_back(ToJson(item, path + "[" + std::to_string(index++) + "]", depth + 1));
        }
        return list;
    }
    throw py::type_error(Where(path) + "a " +
                         py::str(py::type::of(value).attr("__name__")).cast<std::string>() +
                         " is not a plan value (use str, int, float, bool, list or dict)");
}

} // namespace

std::string PlanDictJson(const py::dict& plan)
{
    return ToJson(plan, "", 0).dump();
}

} // namespace morvale::python
