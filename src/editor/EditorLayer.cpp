// The editors register their scenes here once they exist.
#include "editor/EditorLayer.h"

void RegisterEditorScenes() {}
