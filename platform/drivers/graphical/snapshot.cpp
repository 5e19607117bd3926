/*
 * Saves a picture or a text in two steps: the content goes into a part file, and finish renames
 * that over the target once the write has succeeded. A failure at either step returns false with
 * the reason in error and leaves the target as it was.
 */
#include "drivers/graphical/snapshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <memory>

namespace tz::gui {

namespace {

// For out/a.png this gives out/.part-a.png; staying in the same directory keeps the rename within
// one file system.
std::filesystem::path partFile(const std::filesystem::path& file) {
    // The extension stays last: it chooses the format.
    return file.parent_path() / (".part-" + file.filename().string());
}

bool finish(const std::filesystem::path& part, const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        *error = "cannot write " + file.string() + ": " + ec.message();
        // This call overwrites ec, so the message has to be built before it.
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace

bool saveRendererPixels(SDL_Renderer* renderer, int width, int height, const std::filesystem::path& file,
                        std::string* error) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    if (!surface) {
        *error = std::string("no surface for a picture: ") + SDL_GetError();
        return false;
    }
    // SDL's back buffer is not dependable after a present, so call this between drawing and
    // presenting.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
        *error = std::string("cannot read the window's pixels: ") + SDL_GetError();
        return false;
    }
    const auto part = partFile(file);
    // Just these two spellings give a PNG; any other extension, or none, gives a BMP.
    const bool png = file.extension() == ".png" || file.extension() == ".PNG";
    const int rc = png ? IMG_SavePNG(surface.get(), part.c_str()) : SDL_SaveBMP(surface.get(), part.c_str());
    if (rc != 0) {
        *error = "cannot write " + file.string() + ": " + SDL_GetError();
        return false;
    }
    return finish(part, file, error);
}

bool saveTextFile(const std::string& text, const std::filesystem::path& file, std::string* error) {
    const auto part = partFile(file);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush brings out write errors before the rename, and a failed open shows here too.
        // The block then closes the file before it is renamed.
        if (!out.flush()) {
            *error = "cannot write " + file.string();
            return false;
        }
    }
    return finish(part, file, error);
}

}  // namespace tz::gui
