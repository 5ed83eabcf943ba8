// Steps of opening an application window shared by the frame loop
// (host/app.cpp), its hidden window and the testing kit (testing/stepped_app.cpp).
#pragma once

namespace KAVRYN {

// GLFW hints of every application window: RGBA8, OpenGL 3.3 core, hidden
// until the first frame is ready.
void ApplyWindowHints();
// Whether the current context offers OpenGL 3.3.
bool LoadGlFunctions();
// Clears held keys and buttons an earlier run in this process left behind.
void ForgetHeldInput();
// Blending and multisampling as the renderer expects them.
void SetUpGlState();

}  // namespace KAVRYN
