// The window surface is the path wherever the video driver has one (X11, Windows, the
// dummy driver): the program scales only the changed rectangles into it and SDL sends
// only those (on X11 through shared memory), so a present costs what changed whether or
// not a GPU is there. A renderer instead redraws and sends the whole window on every
// present; where SDL would pick a software OpenGL for it (Xvfb, virtual machines, remote
// desktops) that costs tens of per cent of a core at 60 presents a second. By default SDL
// backs the window surface with such a renderer too, so the hint below asks for the
// driver's own surface; an SDL_FRAMEBUFFER_ACCELERATION set by the user still wins.
// Drivers with no surface of their own (Wayland) take the renderer, whose GL is then a
// real GPU's, with a streaming texture updated by rectangle.
#include "platform/sdl/presenter.h"

#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/sdl/scale.h"

namespace sdl {

namespace {

SDL_Window* window = nullptr;
SDL_Surface* surface = nullptr;  // the window's surface, fetched again after a resize
bool surfacePath = false;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::vector<uint32_t> scratch;  // scaled pixels for a surface of another pixel format

SDL_Surface* Surface() {
    if (surface == nullptr) surface = SDL_GetWindowSurface(window);
    return surface;
}

// The surface's pixels take 0xAARRGGBB words as they are.
bool TakesArgb(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888;
}

void ScaleIntoSurface(SDL_Surface* s, const uint32_t* frame, const framebuffer::Rect& r, const Viewport& v,
                      const framebuffer::Rect& o) {
    if (TakesArgb(s)) {
        ScaleRect(frame, r, v, static_cast<uint32_t*>(s->pixels), s->pitch / 4);
        return;
    }
    const int w = o.x2 - o.x1 + 1, h = o.y2 - o.y1 + 1;
    scratch.resize(static_cast<std::size_t>(w) * h);
    // The scratch buffer stands for the output from (o.x1, o.y1) on.
    ScaleRect(frame, r, {v.x - o.x1, v.y - o.y1, v.w, v.h}, scratch.data(), w);
    auto* target = static_cast<uint8_t*>(s->pixels) + o.y1 * s->pitch + o.x1 * s->format->BytesPerPixel;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, scratch.data(), w * 4, s->format->format, target, s->pitch);
}

// The letterbox around the screen, black; the screen itself is about to be drawn over.
void FillBars(SDL_Surface* s, const Viewport& v) {
    const int right = v.x + v.w, bottom = v.y + v.h;
    const SDL_Rect bars[] = {
        {0, 0, s->w, v.y},
        {0, bottom, s->w, s->h - bottom},
        {0, v.y, v.x, v.h},
        {right, v.y, s->w - right, v.h},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(s, &bar, SDL_MapRGB(s->format, 0, 0, 0));
}

void SurfaceRects(const uint32_t* frame, const framebuffer::RectSet& rects, const Viewport& v, bool whole) {
    SDL_Surface* s = Surface();
    if (s == nullptr) return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (whole) FillBars(s, v);
    SDL_Rect sent[framebuffer::RectSet::Capacity];
    int n = 0;
    for (const framebuffer::Rect& r : rects) {
        const framebuffer::Rect o = ScaledRect(r, v);
        if (framebuffer::IsEmpty(o) || o.x2 >= s->w || o.y2 >= s->h) continue;
        ScaleIntoSurface(s, frame, r, v, o);
        sent[n++] = {o.x1, o.y1, o.x2 - o.x1 + 1, o.y2 - o.y1 + 1};
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (whole)
        SDL_UpdateWindowSurface(window);
    else if (n > 0)
        SDL_UpdateWindowSurfaceRects(window, sent, n);
}

void TextureRects(const uint32_t* frame, const framebuffer::RectSet& rects, const Viewport& v) {
    for (const framebuffer::Rect& r : rects) {
        const SDL_Rect area{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
        SDL_UpdateTexture(texture, &area, frame + r.y1 * framebuffer::Width + r.x1,
                          framebuffer::Width * static_cast<int>(sizeof(uint32_t)));
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect dst{v.x, v.y, v.w, v.h};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

framebuffer::RectSet WholeScreen() {
    framebuffer::RectSet all;
    all.Add({0, 0, framebuffer::Width - 1, framebuffer::Height - 1});
    return all;
}

}  // namespace

bool OpenPresenter(SDL_Window* w) {
    window = w;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = nullptr;
    surfacePath = Surface() != nullptr;
    if (surfacePath) return true;
    // No vsync: presenting must never block the service call that triggered it.
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, framebuffer::Width,
                                framebuffer::Height);
    if (texture == nullptr) return false;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
}

void ClosePresenter() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    surface = nullptr;
    surfacePath = false;
    window = nullptr;
}

void OutputSize(int& w, int& h) {
    if (surfacePath) {
        surface = nullptr;  // a resized window has a new surface
        if (SDL_Surface* s = Surface()) {
            w = s->w;
            h = s->h;
            return;
        }
    } else if (renderer != nullptr && SDL_GetRendererOutputSize(renderer, &w, &h) == 0) {
        return;
    }
    SDL_GetWindowSize(window, &w, &h);
}

void PresentWhole(const uint32_t* frame, const Viewport& v) {
    if (surfacePath)
        SurfaceRects(frame, WholeScreen(), v, true);
    else
        TextureRects(frame, WholeScreen(), v);
}

void PresentRects(const uint32_t* frame, const framebuffer::RectSet& rects, const Viewport& v) {
    if (rects.Empty()) return;
    if (surfacePath)
        SurfaceRects(frame, rects, v, false);
    else
        TextureRects(frame, rects, v);
}

SDL_Renderer* PresentRenderer() { return renderer; }

}  // namespace sdl
