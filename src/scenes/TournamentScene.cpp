/*
 * Builds the contest table by passing its kind to the shared builder.
 */
#include "scenes/TournamentScene.h"

#include "scenes/LudoScene.h"

namespace scenes {

void BuildTournamentScene() { BuildGameScene(GameSceneKind::Contest); }

}  // namespace scenes
