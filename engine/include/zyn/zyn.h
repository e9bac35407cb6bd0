/* The whole interface of the speech engine. api.h states the rules that all calls follow. */
#ifndef ZYN_ZYN_H
#define ZYN_ZYN_H

#include "zyn/audio.h"
#include "zyn/memory.h"
#include "zyn/objects.h"
#include "zyn/pronun.h"
#include "zyn/session.h"

#endif
