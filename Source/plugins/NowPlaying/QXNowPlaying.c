/*
 * Sample plug-in: keeps a one-line text file with what the player is playing,
 * for status bars (i3blocks, polybar, waybar...) to show.
 *
 * The file is $QX_NOW_PLAYING_FILE, else $XDG_RUNTIME_DIR/quavix3-now-playing.txt,
 * else ~/.cache/quavix3-now-playing.txt. It reads "Title [m:ss]" while playing,
 * "Title [m:ss] (paused)" while paused, and is empty while stopped; it is
 * removed when the player exits. Each change replaces the whole file at once,
 * so a reader never sees half a line.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "QXPluginAPI.h"

static char OutputPath[4096];

static void ChooseOutputPath(void) {
  const char* path = getenv("QX_NOW_PLAYING_FILE");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const char* home = getenv("HOME");
  if (path && *path) {
    snprintf(OutputPath, sizeof OutputPath, "%s", path);
  } else if (runtime && *runtime == '/') {
    snprintf(OutputPath, sizeof OutputPath, "%s/quavix3-now-playing.txt", runtime);
  } else if (home && *home == '/') {
    snprintf(OutputPath, sizeof OutputPath, "%s/.cache/quavix3-now-playing.txt", home);
  } else {
    OutputPath[0] = '\0';
  }
}

/* A temporary file beside the target, renamed over it when complete. */
static void WriteLine(const char* Text) {
  char temporary[sizeof OutputPath + 8];
  if (!OutputPath[0]) return;
  snprintf(temporary, sizeof temporary, "%s.XXXXXX", OutputPath);
  int fd = mkstemp(temporary);
  if (fd < 0) return;
  size_t length = strlen(Text);
  int complete = write(fd, Text, length) == (ssize_t)length;
  if (close(fd) != 0) complete = 0;
  if (!complete || rename(temporary, OutputPath) != 0) unlink(temporary);
}

static const char* BaseName(const char* Path) {
  const char* slash = strrchr(Path, '/');
  return slash ? slash + 1 : Path;
}

static void WriteMedia(const QXPluginMedia* Media, int Paused) {
  char line[1024];
  if (!Media) return;
  int titleLength = Media->Title ? Media->TitleLength : 0;
  const char* title = Media->Title;
  if (titleLength <= 0 && Media->FileName) {
    title = BaseName(Media->FileName);
    titleLength = (int)strlen(title);
  }
  int seconds = Media->Duration / 1000;
  snprintf(line, sizeof line, "%.*s [%d:%02d]%s\n", titleLength, title ? title : "", seconds / 60,
           seconds % 60, Paused ? " (paused)" : "");
  WriteLine(line);
}

static int32_t Callback(int32_t Message, intptr_t Param1, intptr_t Param2) {
  (void)Param2;
  switch (Message) {
    case QX_MSG_INIT:
      ChooseOutputPath();
      WriteLine("");
      break;
    case QX_MSG_PLAYING:
      WriteMedia((const QXPluginMedia*)Param1, 0);
      break;
    case QX_MSG_PAUSED:
      WriteMedia((const QXPluginMedia*)Param1, 1);
      break;
    case QX_MSG_STOPPED:
      WriteLine("");
      break;
    case QX_MSG_QUIT:
      if (OutputPath[0]) unlink(OutputPath);
      break;
    default:
      break;
  }
  return 0;
}

static QXPluginInfoRecord Info = {QX_PLUGIN_KIND_GENERAL, QX_PLUGIN_INTERFACE_VERSION,
                                  "Now Playing to File", {0}, Callback, 0, 0};

__attribute__((visibility("default"))) QXPluginInfoRecord* QXPluginInfo(int32_t InterfaceVersion) {
  (void)InterfaceVersion;
  return &Info;
}
