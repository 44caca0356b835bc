#pragma once
// The editor's resource 3: the menu its windows show, the tool bar (pictures
// of bitmap 3), and the keys that run commands the menu does not show (keys
// the menu shows come with its items); and the tools' cursors.
void RegisterEditorResources();
