/*
 * Makes the platform's component types known by calling, one after another, the registration
 * functions that PINDORA_COMPONENT defines beside them. The calls hang on a single static
 * initialiser, so registerPlatformComponents can be called from several places.
 */
#include "platform/PlatformComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_Camera();
void pindoraRegister_Renderer();
void pindoraRegister_MeshRenderer();
void pindoraRegister_SpriteRenderer();
void pindoraRegister_TextMesh();
void pindoraRegister_Outline();
void pindoraRegister_Light();
void pindoraRegister_BoxCollider();
void pindoraRegister_SphereCollider();
void pindoraRegister_MeshCollider();
void pindoraRegister_Rigidbody();
void pindoraRegister_AudioSource();
void pindoraRegister_UiCanvas();
void pindoraRegister_UiElement();
void pindoraRegister_UiImage();
void pindoraRegister_UiText();
void pindoraRegister_UiButton();

void registerPlatformComponents() {
  // A function-local static is initialised on the first pass only, even with several threads. A
  // new component type needs both a declaration above and a call in this list.
  static const bool done = [] {
    pindoraRegister_Camera();
    pindoraRegister_Renderer();
    pindoraRegister_MeshRenderer();
    pindoraRegister_SpriteRenderer();
    pindoraRegister_TextMesh();
    pindoraRegister_Outline();
    pindoraRegister_Light();
    pindoraRegister_BoxCollider();
    pindoraRegister_SphereCollider();
    pindoraRegister_MeshCollider();
    pindoraRegister_Rigidbody();
    pindoraRegister_AudioSource();
    pindoraRegister_UiCanvas();
    pindoraRegister_UiElement();
    pindoraRegister_UiImage();
    pindoraRegister_UiText();
    pindoraRegister_UiButton();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
