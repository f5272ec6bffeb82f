// The OpenGL 3.3 core-profile presenter.
#pragma once

#include <memory>

#include "render/backend.h"

struct SDL_Window;

namespace render {

// Sets the SDL attributes of the context and pixel format; call before the
// window (created with SDL_WINDOW_OPENGL) is made.
void prepareOpenGLWindow();
// Sets only the context's attributes (3.3 core, no flags), the part of the
// above that SDL keeps as asked and reports back as such.
void prepareOpenGLContext();

// Creates an initialised OpenGL presenter drawing into the window, or throws
// std::runtime_error with the reason.
std::unique_ptr<Backend> createOpenGL(SDL_Window* window);

// Throws std::runtime_error "<message> (OpenGL 0x%04x)" when glGetError reports one.
void gl_check(const char* message);

// Builds std::runtime_error "<message> (SDL <SDL_GetError()>)".
std::runtime_error sdl_error(const char* message);

}  // namespace render
