#pragma once
// The one way play begins on the picture, whether from the menu's Play or a
// card of the level chooser.

namespace pindora {

class Scene;

// Switches on the canvas, its brush cursor and the stencil sequence of the
// object tagged "Drawing".
void startPainting(Scene& scene);

}  // namespace pindora
