// A plain window for playing the interface: text labels and buttons of the
// active scene, laid out top to bottom, with mouse and keyboard input.
#include "window.h"

#include "engine/log.h"
#include "engine/ui.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <iostream>
#include <vector>

namespace app {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Placed {
    SDL_Rect box;
    engine::Ref<engine::Button> button;
};

void drawText(SDL_Renderer* r, TTF_Font* font, const std::string& text, int x, int y, int wrap, SDL_Color colour, SDL_Rect* used) {
    *used = {x, y, 0, TTF_FontLineSkip(font)};
    if (text.empty()) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, static_cast<Uint32>(wrap));
    if (!s) return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    *used = {x, y, s->w, s->h};
    SDL_RenderCopy(r, t, nullptr, used);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
}

void collect(const engine::SceneObject& o, std::vector<const engine::SceneObject*>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (const auto* c : o.children()) collect(*c, out);
}

} // namespace

int runWindow(Runtime& runtime, const Options& /*options*/) {
    engine::World& world = runtime.world();
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::cerr << "nightjar: no window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Nightjar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    TTF_Font* font = TTF_OpenFont(kFontPath, 24);
    if (!window || !renderer || !font) {
        std::cerr << "nightjar: no window: " << SDL_GetError() << "\n";
        return 1;
    }
    std::vector<Placed> placed;
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running && !world.device().quitRequested) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: world.input().press("Escape"); break;
                case SDLK_SPACE: world.input().press("Fire1"); break;
                case SDLK_e: world.input().press("Use"); break;
                default: break;
                }
            }
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                bool onButton = false;
                for (const Placed& p : placed) {
                    const SDL_Point pt{e.button.x, e.button.y};
                    if (SDL_PointInRect(&pt, &p.box) && p.button) {
                        p.button->click();
                        onButton = true;
                        break;
                    }
                }
                if (!onButton) world.input().press("Fire1");
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
        last = now;
        world.step(std::min(dt, 0.1));

        SDL_SetRenderDrawColor(renderer, 18, 22, 30, 255);
        SDL_RenderClear(renderer);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        std::vector<const engine::SceneObject*> shown;
        for (const auto& o : world.objects())
            if (!o->parent()) collect(*o, shown);
        placed.clear();
        int y = 24;
        for (const engine::SceneObject* o : shown) {
            auto* text = o->getComponent<engine::Text>();
            auto* button = o->getComponent<engine::Button>();
            if (!text && !button) continue;
            const std::string label = text ? text->text : o->name;
            SDL_Rect used;
            const SDL_Color colour = button ? SDL_Color{255, 220, 120, 255} : SDL_Color{235, 235, 235, 255};
            drawText(renderer, font, label, 48, y, w - 96, colour, &used);
            if (button) {
                SDL_Rect box{used.x - 12, used.y - 6, std::max(used.w, 80) + 24, used.h + 12};
                SDL_SetRenderDrawColor(renderer, 255, 220, 120, 255);
                SDL_RenderDrawRect(renderer, &box);
                placed.push_back({box, button});
            }
            y += used.h + 24;
        }
        SDL_RenderPresent(renderer);
    }
    world.shutdown();
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace app
