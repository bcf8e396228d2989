#pragma once
// Every path and text value fits a buffer of kTextBufferSize bytes: at most kMaxTextLength
// characters and the ending zero. Text parameters, preset lists, file access, the file dialog's
// folders and the plug-in's preset paths are all sized by these two.

constexpr int kTextBufferSize = 320;
constexpr int kMaxTextLength = kTextBufferSize - 1;
