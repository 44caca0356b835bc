#pragma once
// The editor's resource 3: the menu its windows show, and the keys that run
// commands the menu does not show (keys the menu shows come with its items).
void RegisterEditorResources();
