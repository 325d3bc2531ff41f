// A minimal in-game log viewer: a component that collects the engine log while it lives and draws a
// toolbar and the collected messages, with room for pages that client code adds.
//
// It is made from its built-in resource (CreateFromResource): an object carrying the viewer and the
// components the resource lists by registered type name, so client components that the resource names
// come with it once their types are registered.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/log.h"

namespace engine {

class LogViewer : public Component {
  public:
    // The viewer's own views; views from kFirstPageView on are the added pages.
    enum View : int { Logs = 0, Info = 1, Snapshot = 2, Help = 3 };
    static constexpr int kFirstPageView = 4;
    static constexpr std::size_t kMaxEntries = 1000;

    // The built-in resource: the object's name and the components it carries, by registered type name.
    static constexpr const char* kObjectName = "Reporter";
    static const std::vector<std::string>& ResourceComponents();
    // Creates the viewer's object from the built-in resource; names not registered are skipped with a
    // warning. Needs a running Player.
    static GameObject* CreateFromResource();

    struct Entry {
        std::string message;
        std::string stackTrace;
        LogType type;
    };

    // A page that client code adds: its toolbar button, drawn after the save-logs button on the log
    // view, and what it draws while selected.
    struct Page {
        GUIContent button;
        std::function<void()> draw;
    };
    // Adds a page; gives the view value that selects it.
    int AddPage(Page page);

    void Awake() override;
    void OnDestroy() override;
    void OnGUI() override;

    const std::deque<Entry>& entries() const { return entries_; }
    // The whole screen.
    GuiRect screenRect() const;

    int currentView = Logs;
    float size = 32;  // the size unit of the toolbar; its buttons are twice as wide and high
    GUIStyle barStyle;
    GUIContent clearContent{"Clear", "", "Clear logs"};
    GUIContent saveLogsContent{"", "Save", "Save logs"};
    GUIContent infoContent{"", "ComputerIcon", "Show system information"};
    // The system-information image, which pages may use as their icon too.
    std::string systemInfoImage = "ComputerIcon";
    // Where "Save logs" writes the collected messages: the persistent data folder.
    static constexpr const char* kSaveFileName = "LogViewerLogs.txt";

  private:
    void DrawToolbar();
    void DrawLogs();
    void DrawInfo();
    void SaveLogs();

    std::deque<Entry> entries_;
    std::vector<Page> pages_;
    int callback_ = 0;
};

}  // namespace engine
