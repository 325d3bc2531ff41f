// The client's scene components registered by type name, each with the fields a scene description may
// give it, so that scenes read from bundles can carry them: the entry components, UnDestroy,
// FirstExecution and ULog; the engine's cameras, mesh and particle renderers, particle systems, link
// texts and RectTransform; the platform's and the render subsystem's scene components; and the render
// subsystem's renderer-feature types, so renderer data read from bundles can name them.
#pragma once

namespace frame {

// Registers the types with engine::ComponentTypes; calling it again changes nothing.
void RegisterSceneComponentTypes();

}  // namespace frame
