/*
 * Replaces the projection and model-view matrices and leaves model-view current; LoadSceneView
 * multiplies its view onto whatever matrix is current.
 */
#include "engine/gpu/SceneCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

void LoadSceneCamera(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, static_cast<double>(width) / (height > 0 ? height : 1), 0.1, 2000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LoadSceneView();
}

void LoadSceneView() { gluLookAt(0, 0, -10, 0, 0, 0, 0, -1, 0); }
