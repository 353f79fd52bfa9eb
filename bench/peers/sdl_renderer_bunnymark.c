/* sdl_renderer_bunnymark: N sprites of one image bouncing under gravity, drawn with SDL's own 2D
 * renderer (SDL_RenderCopy each), the peer of bench/peers/picname_bunnymark in bench/compare.
 *   sdl_renderer_bunnymark IMAGE.png --driver opengles2|software [--count N] [--frames F]
 *                          [--size WxH]
 * No audio; no vsync (the frame time is the work, measured from outside by swap_timer); batching
 * on; SDL's default sampling (nearest), which for sprites drawn one to one at whole pixels is the
 * picture linear filtering gives. The motion is the same seeded sequence in every bunnymark of
 * bench/peers. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

typedef struct {
  float x, y, vx, vy;
} Bunny;

/* The bunnymarks' shared random sequence (a 32-bit LCG), 0..1. */
static unsigned seed = 1;
static float next_random(void) {
  seed = seed * 1664525u + 1013904223u;
  return (float)(seed >> 8) / 16777216.0f;
}

int main(int argc, char** argv) {
  const char* image = NULL;
  const char* driver = "opengles2";
  int count = 1000, width = 768, height = 1024;
  long frames = 300;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--driver") == 0 && i + 1 < argc) {
      driver = argv[++i];
    } else if (strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
      count = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = atol(argv[++i]);
    } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      sscanf(argv[++i], "%dx%d", &width, &height);
    } else {
      image = argv[i];
    }
  }
  if (image == NULL || count <= 0) {
    fprintf(stderr, "usage: sdl_renderer_bunnymark IMAGE.png --driver NAME [--count N]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
  /* Naming a driver turns SDL's batching of draw commands off unless it is asked for. */
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, 0);
  if (window == NULL) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == NULL) {
    fprintf(stderr, "sdl_renderer_bunnymark: no %s renderer (%s)\n", driver, SDL_GetError());
    return 1;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(image, &w, &h, &n, 4);
  if (pixels == NULL) return 1;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(texture, NULL, pixels, w * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  stbi_image_free(pixels);

  Bunny* bunnies = malloc(sizeof(Bunny) * (size_t)count);
  for (int i = 0; i < count; ++i) {
    bunnies[i].x = next_random() * (float)(width - w);
    bunnies[i].y = next_random() * (float)(height - h);
    bunnies[i].vx = next_random() * 10.0f - 5.0f;
    bunnies[i].vy = next_random() * 10.0f - 5.0f;
  }
  const float gravity = 0.5f;
  for (long frame = 0; frame < frames; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) frame = frames;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < count; ++i) {
      Bunny* b = &bunnies[i];
      b->x += b->vx;
      b->y += b->vy;
      b->vy += gravity;
      if (b->x < 0 || b->x > (float)(width - w)) b->vx = -b->vx;
      if (b->y > (float)(height - h)) {
        b->vy *= -0.85f;
        b->y = (float)(height - h);
      } else if (b->y < 0) {
        b->vy = 0;
        b->y = 0;
      }
      SDL_Rect dst = {(int)b->x, (int)b->y, w, h};
      SDL_RenderCopy(renderer, texture, NULL, &dst);
    }
    SDL_RenderPresent(renderer);
  }
  free(bunnies);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
