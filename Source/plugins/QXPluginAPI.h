/*
 * Quavix3 plug-in interface, version 256.
 *
 * A plug-in is a shared object (*.so) placed in the "Plugins" folder beside
 * the player's executable or in the user's data folder
 * ($XDG_DATA_HOME/Morvane/Quavix3/Plugins). The player loads them at start-up
 * in file-name order, the folder beside the executable first, and unloads
 * them at exit.
 *
 * Mandatory: export QXPluginInfo with C linkage. The player calls it once
 * with QX_PLUGIN_INTERFACE_VERSION; it returns a record that stays valid (and
 * at the same address) until the library is unloaded, with Kind set to
 * QX_PLUGIN_KIND_GENERAL and Version to QX_PLUGIN_INTERFACE_VERSION.
 *
 * Optional: Callback. When set, the player sends the QX_MSG_* messages to it.
 * QX_MSG_INIT comes before every other message and QX_MSG_QUIT is the last.
 * Every call happens on the player's main thread; a callback that blocks
 * blocks the player. An exception thrown out of the callback is caught and
 * logged by the player, which goes on; do not rely on it.
 *
 * Requests to the player: before QX_MSG_INIT the player fills HostRequest and
 * HostContext. Call HostRequest(HostContext, WParam, LParam) from the main
 * thread (inside a callback) with one of the QX_REQUEST_* values as LParam.
 *
 * Text is UTF-8. Pointer fields are naturally aligned; the offsets below hold
 * on every 64-bit Linux target.
 */
#ifndef QX_PLUGIN_API_H
#define QX_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QX_PLUGIN_INTERFACE_VERSION 256
#define QX_PLUGIN_KIND_GENERAL 1
#define QX_PLUGIN_NAME_SIZE 256
#define QX_PLUGIN_MAX_LOADED 64

/* Messages to the plug-in: Callback(Message, Param1, Param2). */
enum {
  QX_MSG_INIT = 100,        /* 0, 0: right after the plug-in was accepted */
  QX_MSG_QUIT = 101,        /* 0, 0: right before the library is unloaded */
  QX_MSG_PROPERTIES = 102,  /* owner window (X11 window id), 0: show your
                               properties; return 0 when done */
  QX_MSG_PREFERENCES = 104, /* 0 opened / 1 closing, preferences window id */
  QX_MSG_PLAYING = 108,     /* const QXPluginMedia*, 0: playing (started or
                               resumed) */
  QX_MSG_STOPPED = 109,     /* 0, 0: the player stopped */
  QX_MSG_PAUSED = 110       /* const QXPluginMedia*, 0: the player paused */
};

/* Requests to the player: HostRequest(HostContext, WParam, LParam). */
enum {
  QX_REQUEST_COMMAND = 0,       /* WParam: a QX_COMMAND_* value */
  QX_REQUEST_ADD_PAGE = 105,    /* WParam: const QXPluginPageRequest*; returns
                                   the new page's window id, or -1 when the
                                   preferences are not open */
  QX_REQUEST_SELECT_PAGE = 107  /* WParam: const QXPluginPageRequest*; returns
                                   1, or -1 when no page matches or the
                                   preferences are not open */
};

/* Remote commands; each returns 1 unless stated, -1 when unknown. */
enum {
  QX_COMMAND_OPEN_FILE = 15,
  QX_COMMAND_PLAY = 16,
  QX_COMMAND_STOP = 18,
  QX_COMMAND_PREVIOUS = 19,
  QX_COMMAND_NEXT = 20,
  QX_COMMAND_ITEM_COUNT = 50,   /* returns the number of playlist entries */
  QX_COMMAND_CURRENT_ITEM = 51  /* returns the current entry's index */
};

typedef int32_t (*QXPluginCallback)(int32_t Message, intptr_t Param1, intptr_t Param2);
typedef intptr_t (*QXHostRequestFunction)(void* HostContext, intptr_t WParam, int32_t LParam);

/* Valid only during the QX_MSG_PLAYING or QX_MSG_PAUSED call. */
typedef struct QXPluginMedia {
  const char* FileName;  /* offset 0 */
  int32_t Duration;      /* offset 8: milliseconds, 0 when unknown */
  const char* Title;     /* offset 16 */
  int32_t TitleLength;   /* offset 24: bytes of Title without the final zero */
} QXPluginMedia;

typedef struct QXPluginPageRequest {
  int32_t Tag;
  int32_t Id;
  const char* Caption; /* the tree entry's text (adding only) */
} QXPluginPageRequest;

typedef struct QXPluginInfoRecord {
  uint16_t Kind;                     /* offset 0: QX_PLUGIN_KIND_GENERAL */
  uint16_t Version;                  /* offset 2: QX_PLUGIN_INTERFACE_VERSION */
  char Name[QX_PLUGIN_NAME_SIZE];    /* offset 4: display name, zero-terminated */
  unsigned char Reserved[268];       /* offset 260: the plug-in's own, never read */
  QXPluginCallback Callback;         /* offset 528: may be null */
  QXHostRequestFunction HostRequest; /* offset 536: filled by the player */
  void* HostContext;                 /* offset 544: filled by the player */
} QXPluginInfoRecord;

typedef QXPluginInfoRecord* (*QXPluginInfoFunction)(int32_t InterfaceVersion);

/* The one export every plug-in defines:
 *   QXPluginInfoRecord* QXPluginInfo(int32_t InterfaceVersion);
 * The record is writable: the player fills HostRequest and HostContext. */
#define QX_PLUGIN_INFO_EXPORT "QXPluginInfo"

#ifdef __cplusplus
}
#endif

#endif /* QX_PLUGIN_API_H */
