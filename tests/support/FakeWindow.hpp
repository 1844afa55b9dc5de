// A window for tests: edit texts, track bars and panel colours as plain values, a canvas of the
// client area's size, and a record of pumps, sleeps, sounds and cursors. A test steers a running
// loop through onPump, which runs at every pump as a user's clicks would. No change handlers.
#pragma once

#include "world/Canvas.hpp"
#include "world/Colour.hpp"
#include "world/WindowOps.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvale {

class FakeWindow final : public WindowOps {
public:
    static constexpr int ClientWidth = 874;
    static constexpr int ClientHeight = 580;

    FakeWindow()
    {
        edits[EditId::Delay] = " 0";
        edits[EditId::Patches] = " 1";
        edits[EditId::Width] = " 15";
    }

    std::string EditText(EditId id) const override
    {
        const auto found = edits.find(id);
        return found == edits.end() ? std::string() : found->second;
    }

    void SetEditText(EditId id, const std::string& text) override
    {
        editHistory.emplace_back(id, text);
        std::string& current = edits[id];
        if (current != text) {
            current = text;
            ++editChanges[id];
        }
    }

    std::int32_t TrackBarPosition(TrackBarId id) const override
    {
        const auto found = trackBars.find(id);
        return found == trackBars.end() ? 0 : found->second;
    }

    void SetTrackBarPosition(TrackBarId id, std::int32_t position) override
    {
        const std::int32_t limited = std::clamp(position, 0, TrackBarMaximum(id));
        std::int32_t& current = trackBars[id];
        if (current != limited) {
            current = limited;
            ++trackBarChanges[id];
        }
    }

    void SetPanelColour(PanelId id, Rgb colour) override
    {
        panels[id] = colour;
        panelHistory.emplace_back(id, colour);
    }

    Canvas& ClientCanvas() override { return canvas; }
    bool CanvasSeen() const override { return canvasSeen; }
    void Invalidate() override
    {
        canvas.Fill(colours::FormBackground);
        ++invalidations;
    }
    void Update() override {}

    void ProcessMessages() override
    {
        ++pumps;
        if (onPump) {
            onPump(pumps);
        }
    }

    void SetCursor(Cursor cursor) override { cursors.push_back(cursor); }
    void Sleep(std::int32_t milliseconds) override { sleeps.push_back(milliseconds); }
    void PlaySound(std::string_view path) override { sounds.emplace_back(path); }

    static std::int32_t TrackBarMaximum(TrackBarId id)
    {
        return id == TrackBarId::InitialPopulation ? 50 : 30;
    }

    std::map<EditId, std::string> edits;
    std::map<EditId, int> editChanges;
    std::vector<std::pair<EditId, std::string>> editHistory; // every write, in order
    std::map<TrackBarId, std::int32_t> trackBars;
    std::map<TrackBarId, int> trackBarChanges;
    std::map<PanelId, Rgb> panels;
    std::vector<std::pair<PanelId, Rgb>> panelHistory;
    Canvas canvas{ClientWidth, ClientHeight, colours::FormBackground};
    // False plays a window whose canvas nobody looks at (a command-line run).
    bool canvasSeen = true;
    int invalidations = 0;

    // Pumps so far; onPump, when set, runs at each one with its number, counting from 1.
    int pumps = 0;
    std::function<void(int pumpNumber)> onPump;

    std::vector<std::int32_t> sleeps;
    std::vector<std::string> sounds;
    std::vector<Cursor> cursors;
};

} // namespace morvale
