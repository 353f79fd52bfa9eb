/* sdl_gles2_image: the smallest SDL2 + OpenGL ES 2 program that draws one image, the start-up and
 * memory peer of the desktop app in bench/compare. It opens a window of the same size with the
 * same swap interval (1; paced to 60 frames a second where that is unavailable), decodes one
 * PNG with stb_image, uploads it, drops the pixels, and draws it as one textured quad every
 * frame. No audio.
 *   sdl_gles2_image IMAGE.png [--size WxH] [--frames N] [--seconds S] */
#include <GLES2/gl2.h>
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

static GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, NULL);
  glCompileShader(s);
  return s;
}

int main(int argc, char** argv) {
  const char* image = NULL;
  int width = 768, height = 1024;
  long frames = 1;
  double seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      sscanf(argv[++i], "%dx%d", &width, &height);
    } else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = atol(argv[++i]);
    } else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = atof(argv[++i]);
    } else {
      image = argv[i];
    }
  }
  if (image == NULL) {
    fprintf(stderr, "usage: sdl_gles2_image IMAGE.png [--size WxH] [--frames N] [--seconds S]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == NULL) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == NULL) return 1;
  /* Without vsync (Xvfb has none) frames are paced to 60 a second, as the window app paces its. */
  const int paced = SDL_GL_SetSwapInterval(1) != 0;

  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(image, &w, &h, &n, 4);
  if (pixels == NULL) {
    fprintf(stderr, "sdl_gles2_image: cannot decode %s\n", image);
    return 1;
  }
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  stbi_image_free(pixels);

  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER,
                                  "attribute vec2 p; attribute vec2 t; varying vec2 v;"
                                  "void main() { v = t; gl_Position = vec4(p, 0.0, 1.0); }"));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                  "precision mediump float; uniform sampler2D s; varying vec2 v;"
                                  "void main() { gl_FragColor = texture2D(s, v); }"));
  glBindAttribLocation(program, 0, "p");
  glBindAttribLocation(program, 1, "t");
  glLinkProgram(program);
  glUseProgram(program);
  static const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
  GLuint buffer;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, (const void*)0);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, (const void*)8);

  const Uint64 start = SDL_GetTicks64();
  int running = 1;
  for (long frame = 0; running; ++frame) {
    const Uint64 frameStart = SDL_GetTicks64();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = 0;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    if (seconds > 0 ? (SDL_GetTicks64() - start) >= seconds * 1000.0 : frame + 1 >= frames) {
      running = 0;
    }
    const Uint64 spent = SDL_GetTicks64() - frameStart;
    if (running && paced && spent < 16) SDL_Delay((Uint32)(16 - spent));
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
