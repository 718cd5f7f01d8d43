// Screen readers' view of the window's labels: each EffectLabel is announced with its role
// (static text or link), its text as name and its purpose as description; a link can be
// pressed.
#pragma once

namespace ui {

// Once per process, before the first label is created.
void InstallAccessibleLabels();

}  // namespace ui
