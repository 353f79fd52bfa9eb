/* web_gl_image: the smallest emscripten + WebGL 1 page that draws one image, the first-frame peer
 * of the game's page in bench/compare. Its one PNG is preloaded into the page's file system
 * (--preload-file IMAGE@/image.png), decoded with stb_image, uploaded, freed, and drawn as one
 * textured quad on each animation frame into a canvas that fills the window. After the first
 * draw it calls Module.onFirstFrame(), which the page shell (web_gl_image.html) times the same
 * way as the game's page. No audio. The context has the page's attributes (no alpha, no
 * antialiasing); built with -DNO_EXTENSIONS it also leaves WebGL's extensions off, as the page
 * does, instead of emscripten's default of turning all of them on. */
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

static int drawn = 0;

static GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, NULL);
  glCompileShader(s);
  return s;
}

static void frame(void) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = (int)(cssW * ratio), h = (int)(cssH * ratio);
  emscripten_set_canvas_element_size("#canvas", w, h);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (!drawn) {
    drawn = 1;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

int main(void) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 1;
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
#ifdef NO_EXTENSIONS
  attrs.enableExtensionsByDefault = EM_FALSE;
#endif
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
  if (context <= 0) return 1;
  emscripten_webgl_make_context_current(context);

  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load("/image.png", &w, &h, &n, 4);
  if (pixels == NULL) {
    fprintf(stderr, "web_gl_image: cannot decode /image.png\n");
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

  /* 0 frames a second: the browser's animation frames pace the loop, as on the game's page. */
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
