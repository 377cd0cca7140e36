#include "graphics/glyph_catalogue.hpp"

namespace vellora::graphics {
namespace {

// Only the declarations are read; the rest is notes for whoever draws the next glyph.
constexpr std::string_view kCatalogue = R"CATALOGUE(
Dock glyph catalogue
====================
Design box 24 x 24, origin top left, y down. Absolute commands only (M L H V C Q A Z).
Shapes are stroked at about 1.2-1.6 px on screen unless noted as filled.

-- System and status ------------------------------------------------------------------------

Four squares of 11 units with a 2 unit gap (filled).
Geometry Start = Parse("M 0,0 H 11 V 11 H 0 Z M 13,0 H 24 V 11 H 13 Z M 0,13 H 11 V 24 H 0 Z M 13,13 H 24 V 24 H 13 Z")

Three rising arcs over a dot.
Geometry Wifi = Parse("""
    M 2,9.5 A 14.5,14.5 0 0 1 22,9.5
    M 5.5,13 A 9.5,9.5 0 0 1 18.5,13
    M 9,16.5 A 4.5,4.5 0 0 1 15,16.5
    M 10.8,20 A 1.2,1.2 0 1 1 13.2,20 A 1.2,1.2 0 1 1 10.8,20 Z
""")

A plug: two end boxes on a shared trunk.
Geometry WiredNetwork = Parse("""
    M 9,2.5 H 15 V 8.5 H 9 Z
    M 12,8.5 V 12.5
    M 5.5,16 V 12.5 H 18.5 V 16
    M 2.5,16 H 8.5 V 21.5 H 2.5 Z
    M 15.5,16 H 21.5 V 21.5 H 15.5 Z
""")

The Wi-Fi arcs struck through.
Geometry OfflineNetwork = Parse("""
    M 2,9.5 A 14.5,14.5 0 0 1 22,9.5
    M 5.5,13 A 9.5,9.5 0 0 1 18.5,13
    M 9,16.5 A 4.5,4.5 0 0 1 15,16.5
    M 3,3 L 21,21
""")

Geometry Bluetooth = Parse("M 6.5,7 L 17,17.2 L 12,22 V 2 L 17,6.8 L 6.5,17")

A monitor trace in a box.
Geometry TaskManager = Parse("M 3,4 H 21 V 20 H 3 Z M 6,13 H 9 L 11,8.5 L 13.5,16 L 15.5,11.5 H 18")

A screen with its bar along the bottom.
Geometry Taskbar = Parse("M 3,4.5 H 21 V 19.5 H 3 Z M 3,15.5 H 21 M 6.5,17.5 H 8.5 M 10,17.5 H 12")

Geometry Shield = Parse("""
    M 12,2.5 L 19.5,5.5 V 11
    C 19.5,15.8 16.4,19.4 12,21.5
    C 7.6,19.4 4.5,15.8 4.5,11
    V 5.5 Z
""")

A disc split into day and night.
Geometry Theme = Parse("M 12,3 A 9,9 0 1 1 12,21 A 9,9 0 1 1 12,3 Z M 12,3 V 21 M 12,7 H 16 M 12,11 H 20 M 12,15 H 19 M 12,19 H 15")

Geometry Home = Parse("M 3,11 L 12,3 L 21,11 M 5.5,9 V 21 H 10 V 15 H 14 V 21 H 18.5 V 9")

A door with the way out.
Geometry Exit = Parse("M 13,4 H 5 V 20 H 13 M 10,12 H 21 M 17,8 L 21,12 L 17,16")

Geometry Check = Parse("M 5,12 L 10,17 L 19,7")

-- Media ----------------------------------------------------------------------------------

Geometry Music = Parse("""
    M 9,18 V 5.5 L 20,3.5 V 16
    M 9,18 A 3,3 0 1 1 3,18 A 3,3 0 1 1 9,18 Z
    M 20,16 A 3,3 0 1 1 14,16 A 3,3 0 1 1 20,16 Z
""")

Filled transport shapes.
Geometry MusicPlay = Parse("M 7,4 L 20,12 L 7,20 Z")
Geometry MusicPause = Parse("M 6,4 H 10 V 20 H 6 Z M 14,4 H 18 V 20 H 14 Z")
Geometry MusicPending = Parse("M 3,10 H 7 V 14 H 3 Z M 10,10 H 14 V 14 H 10 Z M 17,10 H 21 V 14 H 17 Z")
Geometry MusicPrevious = Parse("M 5,5 H 8 V 19 H 5 Z M 19,5 V 19 L 9,12 Z")
Geometry MusicNext = Parse("M 16,5 H 19 V 19 H 16 Z M 5,5 L 15,12 L 5,19 Z")

-- Files and windows ----------------------------------------------------------------------

Geometry Folder = Parse("""
    M 3,6 C 3,5 3.5,4.5 4.5,4.5 H 9.5 L 11.5,7 H 19.5
    C 20.5,7 21,7.5 21,8.5 V 18 C 21,19 20.5,19.5 19.5,19.5
    H 4.5 C 3.5,19.5 3,19 3,18 Z
    M 3,10 H 21
""")

Two sheets, the front one whole.
Geometry CopyPath = Parse("M 8.5,8 H 20 V 21 H 8.5 Z M 15.5,8 V 3.5 H 4 V 16.5 H 8.5")

An "i" in a circle.
Geometry Properties = Parse("M 12,3 A 9,9 0 1 1 12,21 A 9,9 0 1 1 12,3 Z M 12,11 V 17 M 12,7.4 V 7.6")

Geometry File = Parse("M 6,2.5 H 14 L 19,7.5 V 21.5 H 6 Z M 14,2.5 V 7.5 H 19")

Geometry Close = Parse("M 6,6 L 18,18 M 18,6 L 6,18")

A push pin, and the same pin struck through.
Geometry Pin = Parse("M 8.5,3 H 15.5 M 10,3 V 9 L 6,14 H 18 L 14,9 V 3 M 12,14 V 21.5")
Geometry Unpin = Parse("M 8.5,3 H 15.5 M 10,3 V 9 L 6,14 H 18 L 14,9 V 3 M 12,14 V 21.5 M 3,3 L 21,21")

Two stacked windows.
Geometry Windows = Parse("M 3,7.5 H 16.5 V 21 H 3 Z M 3,11 H 16.5 M 7.5,7.5 V 3 H 21 V 16.5 H 16.5")

An eight-tooth gear around its hub.
Geometry Settings = Parse("""
    M 19.76,10.06 L 22.40,10.54 L 22.40,13.46 L 19.76,13.94 L 18.86,16.12
    L 20.39,18.32 L 18.32,20.39 L 16.12,18.86 L 13.94,19.76
    L 13.46,22.40 L 10.54,22.40 L 10.06,19.76 L 7.88,18.86
    L 5.68,20.39 L 3.61,18.32 L 5.14,16.12 L 4.24,13.94
    L 1.60,13.46 L 1.60,10.54 L 4.24,10.06 L 5.14,7.88
    L 3.61,5.68 L 5.68,3.61 L 7.88,5.14 L 10.06,4.24
    L 10.54,1.60 L 13.46,1.60 L 13.94,4.24 L 16.12,5.14
    L 18.32,3.61 L 20.39,5.68 L 18.86,7.88 Z
    M 15,12 A 3,3 0 1 1 9,12 A 3,3 0 1 1 15,12 Z
""")
)CATALOGUE";

}  // namespace

std::string_view glyph_catalogue_text() {
    return kCatalogue;
}

}  // namespace vellora::graphics
