// Pictures of what the graphical driver drew: the renderer's pixels into a BMP or PNG file
// (by the file's extension), written beside and then renamed, so a reader never sees half a file.
#pragma once

#include <filesystem>
#include <string>

struct SDL_Renderer;

namespace tz::gui {

bool saveRendererPixels(SDL_Renderer* renderer, int width, int height, const std::filesystem::path& file,
                        std::string* error);

// Writes `text` to `file` the same way.
bool saveTextFile(const std::string& text, const std::filesystem::path& file, std::string* error);

}  // namespace tz::gui
