// Glyph path text is parsed whenever a window loads its glyphs, and a context menu is laid out
// and painted on the click that opens it: both must stay far below a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/geometry.hpp"
#include "graphics/glyph_catalogue.hpp"
#include "graphics/glyph_geometry.hpp"
#include "graphics/glyph_path_parser.hpp"
#include "graphics/recording_canvas.hpp"
#include "menus/menu_entry.hpp"
#include "menus/menu_layout.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_painter.hpp"

namespace {

using namespace vellora;

// Every glyph name declared in the built-in catalogue.
std::vector<std::string> catalogue_names() {
    const std::string_view text = graphics::glyph_catalogue_text();
    constexpr std::string_view kKey = "Geometry ";
    std::vector<std::string> names;
    for (std::size_t at = text.find(kKey); at != std::string_view::npos;
         at = text.find(kKey, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') {
            continue;
        }
        const std::size_t start = at + kKey.size();
        const std::size_t end = text.find(' ', start);
        if (end != std::string_view::npos) {
            names.emplace_back(text.substr(start, end - start));
        }
    }
    return names;
}

// A long path in every form the reader knows: relative and absolute commands, smooth curves,
// implicit repeats, compact numbers and elliptical arcs.
std::string mixed_path(int repeats) {
    std::string s;
    for (int i = 0; i < repeats; ++i) {
        s += "M 3,4.5 H 21 V 19.5 H 3 Z m 2,2 l 3,3 4-4 5.5.5 ";
        s += "C 1,2 3,4 5,6 s 2,2 4,0 Q 8,8 10,10 t 4,0 ";
        s += "A 9,9 0 1 1 12,21 a 4.5 3 30 0 0 -6-6 ";
        s += "v-3h-2e0z ";
    }
    return s;
}

void BM_ParseCatalogueGlyphs(benchmark::State& state) {
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (const std::string& name : catalogue_names()) {
        auto t = graphics::find_glyph_path_text(graphics::glyph_catalogue_text(), name);
        if (t.ok()) {
            bytes += t->size();
            texts.push_back(std::move(*t));
        }
    }
    for (auto _ : state) {
        for (const std::string& t : texts) {
            auto g = graphics::parse_glyph_path(t);
            benchmark::DoNotOptimize(g);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["glyphs"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ParseCatalogueGlyphs);

// Finding the declaration in the catalogue text as well as parsing it, as a window does.
void BM_LookUpCatalogueGlyph(benchmark::State& state) {
    const std::vector<std::string> names = catalogue_names();
    std::size_t i = 0;
    for (auto _ : state) {
        auto g = graphics::glyph_geometry(names[i]);
        benchmark::DoNotOptimize(g);
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_LookUpCatalogueGlyph);

void BM_ParseSvgPath(benchmark::State& state) {
    const std::string text = mixed_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto p = graphics::parse_svg_path(text);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSvgPath)->Arg(1)->Arg(64);

void BM_AppendSvgArc(benchmark::State& state) {
    for (auto _ : state) {
        graphics::PathData path;
        path.move_to({12, 3});
        graphics::append_svg_arc(path, {12, 3}, 9, 7, 30, true, true, {12, 21});
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_AppendSvgArc);

// The bench runs no command; a non-owning pointer marks a row active without the dock's
// definition of a command.
menus::MenuCommand marker() {
    static const int token = 0;
    return menus::MenuCommand(std::shared_ptr<const void>{},
                              reinterpret_cast<const dock::DockCommand*>(&token));
}

// A dock item's menu of about `count` rows, with every kind of row and icon.
std::vector<menus::MenuEntry> menu_rows(int count) {
    using menus::MenuEntry;
    using menus::MenuIcon;
    std::vector<MenuEntry> rows{MenuEntry::header("Microsoft Edge")};
    for (int i = 1; i < count; ++i) {
        switch (i % 6) {
            case 0:
                rows.push_back(MenuEntry::separator());
                break;
            case 1:
                rows.push_back(
                    MenuEntry::item("打开新的窗口", marker(), MenuIcon::glyph("Folder")));
                break;
            case 2:
                rows.push_back(MenuEntry::item("Recent document " + std::to_string(i) + ".docx",
                                               marker(), MenuIcon::file("C:\\doc.docx", 0)));
                break;
            case 3:
                rows.push_back(MenuEntry::submenu_item(
                    "主题", {MenuEntry::item("浅色", marker()), MenuEntry::item("深色", marker())},
                    MenuIcon::glyph("Theme")));
                break;
            case 4: {
                MenuEntry e = MenuEntry::item("固定到任务栏", marker(), MenuIcon::glyph("Taskbar"));
                e.checked = true;
                rows.push_back(std::move(e));
                break;
            }
            default: {
                MenuEntry e = MenuEntry::item("关闭所有窗口", marker(), MenuIcon::glyph("Exit"));
                e.destructive = true;
                rows.push_back(std::move(e));
                break;
            }
        }
    }
    return rows;
}

const PixelRect kWorkArea{0, 0, 2560, 1392};

// Size and place: what create_menu_window works out before it makes a window.
void BM_MenuLayout(benchmark::State& state) {
    const auto rows = menu_rows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double width = menus::menu_width(rows, false);
        const double height = menus::menu_content_height(rows);
        const menus::MenuPlacement p = menus::place_menu(width, height, 1.5, kWorkArea,
                                                         {1200, 1340}, menus::MenuAnchor::above());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_MenuLayout)->Arg(8)->Arg(64);

// A keyboard walk through every row: selection, skipping and scrolling into view.
void BM_MenuKeyboardWalk(benchmark::State& state) {
    const auto rows = menu_rows(static_cast<int>(state.range(0)));
    menus::MenuModel model(rows, 240, 400, false);
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            benchmark::DoNotOptimize(model.move_selection(+1));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_MenuKeyboardWalk)->Arg(64);

// The whole frame of an open menu into the recording canvas: the painter's own cost.
void BM_MenuPaint(benchmark::State& state) {
    const auto rows = menu_rows(static_cast<int>(state.range(0)));
    const double width = menus::menu_width(rows, false);
    const double height = menus::menu_content_height(rows);
    menus::MenuModel model(rows, width, height, false);
    model.move_selection(+1);
    const menus::MenuGlyphs glyphs = menus::load_menu_glyphs(rows);
    menus::MenuPaintContext context;
    context.scale = 1.5;
    context.light = true;
    context.glyphs = &glyphs;
    context.icons = [](std::size_t row) -> graphics::NativeIconHandle {
        return row % 6 == 2 ? 0x1234 : 0;
    };
    graphics::RecordingCanvas canvas(
        PixelSize{static_cast<std::int32_t>(width * 1.5), static_cast<std::int32_t>(height * 1.5)});
    for (auto _ : state) {
        canvas.reset();
        menus::paint_menu(canvas, model, context);
        benchmark::DoNotOptimize(canvas.commands().data());
    }
    state.counters["ops"] = static_cast<double>(canvas.commands().size());
}
BENCHMARK(BM_MenuPaint)->Arg(8)->Arg(64);

// Loading a menu's glyphs from the catalogue, once per menu that opens.
void BM_MenuGlyphLoad(benchmark::State& state) {
    const auto rows = menu_rows(16);
    for (auto _ : state) {
        auto glyphs = menus::load_menu_glyphs(rows);
        benchmark::DoNotOptimize(glyphs);
    }
}
BENCHMARK(BM_MenuGlyphLoad);

}  // namespace
