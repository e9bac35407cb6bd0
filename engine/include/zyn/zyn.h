/* The whole interface of the speech engine. api.h states the rules that all calls follow. */
#ifndef ZYN_ZYN_H
#define ZYN_ZYN_H

#include "zyn/audio.h"
#include "zyn/config.h"
#include "zyn/derive.h"
#include "zyn/enrollment.h"
#include "zyn/enrollment_checks.h"
#include "zyn/export.h"
#include "zyn/graphs.h"
#include "zyn/memory.h"
#include "zyn/model_parts.h"
#include "zyn/names.h"
#include "zyn/net_edit.h"
#include "zyn/net_training.h"
#include "zyn/nets.h"
#include "zyn/noise.h"
#include "zyn/objects.h"
#include "zyn/phrase_graphs.h"
#include "zyn/pronun.h"
#include "zyn/recog.h"
#include "zyn/recog_run.h"
#include "zyn/recording_checks.h"
#include "zyn/search.h"
#include "zyn/search_build.h"
#include "zyn/search_versions.h"
#include "zyn/session.h"
#include "zyn/speaker.h"
#include "zyn/speaker_impostors.h"
#include "zyn/speaker_records.h"
#include "zyn/tailoring.h"

#endif
