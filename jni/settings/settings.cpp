#include "jni/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "jni/worker/context.h"

namespace halvenmoor {
namespace {

thread_local char valueText[256];

template <class Value>
void show(const char* format, Value value) {
    std::snprintf(valueText, sizeof valueText, format, value);
}

// As atol reads it where long has 32 bits. Base 0 takes the base from the prefix.
int32_t integerOf(const char* text, int base = 10) {
    return static_cast<int32_t>(std::clamp<long long>(std::strtoll(text, nullptr, base), INT32_MIN, INT32_MAX));
}

float floatOf(const char* text) { return static_cast<float>(std::atof(text)); }

template <class Setting, size_t kCount>
const Setting* findSetting(const Setting (&settings)[kCount], std::string_view name) {
    const Setting* found = std::ranges::find(settings, name, &Setting::name);
    return found != std::end(settings) ? found : nullptr;
}

// Each function below shows a setting and then, given a value, stores it.

void accessInteger(int32_t& field, const char* value) {
    show("%d", field);
    if (value) field = integerOf(value);
}

void accessPositive(uint32_t& field, const char* value) {
    show("%u", field);
    if (value && integerOf(value) > 0) field = static_cast<uint32_t>(integerOf(value));
}

void accessExplicitPronunciation(TQRSession& session, const char* value) {
    show("%s", session.explicitPronunciation ? "true" : "false");
    if (value) session.explicitPronunciation = std::string_view(value) == "true";
}

void accessNbest(TQRSession& session, const char* value) { accessPositive(session.nbest, value); }
void accessSampleRate(TQRSession& session, const char* value) { accessPositive(session.sampleRate, value); }
void accessDialect(TQRSession& session, const char* value) { accessInteger(session.dialect, value); }

void accessTextNormCondition(TQRSession& session, const char* value) {
    show("0x%04X", session.textNormCondition);
    const int32_t condition = value ? integerOf(value, /*base=*/0) : -1;
    if (condition >= 0) session.textNormCondition = static_cast<uint32_t>(condition);
}

// Reading it starts over just as setting it does, and callers use it that way.
void accessRecognitionInit(TQRSession& session, const char* value) {
    accessSampleRate(session, value);
    session.phraseDefaults = {};
    TQRInitRecognizer(&session);
}

template <int32_t PhraseAttributes::*attribute>
void accessPhraseDefault(TQRSession& session, const char* value) {
    accessInteger(session.phraseDefaults.*attribute, value);
}

void accessDelayDefault(TQRSession& session, const char* value) {
    int32_t& delay = session.phraseDefaults.delay;
    accessInteger(delay, value);
    if (value && delay < 0) delay = -1;
}

void accessParamAOffset(TQRSession& session, const char* value) {
    accessInteger(session.paramAOffset, value);
    if (!value || !session.search) return;
    float applied = 0;
    if (!applyParamAOffset(session)) {
        session.logEngineError("%EzynPhrasespotConfigSet error \"%s\"");
    } else if (!zynPhrasespotConfigGet(session.engine.get(), session.mainRecog.get(), session.search.get(), PS_PARAMA,
                                       &applied)) {
        session.logEngineError("%EzynPhrasespotConfigGet error \"%s\"");
    } else {
        session.log("%DSet ParamAOffset to: %f (negative of value on slider)", double{applied});
    }
}

struct SessionSetting {
    std::string_view name;
    void (*access)(TQRSession& session, const char* value);
};

constexpr SessionSetting kSessionSettings[] = {
    {"ExplicitPronunciation", accessExplicitPronunciation},
    {"NBest", accessNbest},
    {"TextNormCondition", accessTextNormCondition},
    {"SampleRate", accessSampleRate},
    {"RecognitionInit", accessRecognitionInit},
    {"paramAdefault", accessPhraseDefault<&PhraseAttributes::paramA>},
    {"paramAadjust", accessParamAOffset},
    {"paramBdefault", accessPhraseDefault<&PhraseAttributes::paramB>},
    {"paramCdefault", accessPhraseDefault<&PhraseAttributes::paramC>},
    {"Delaydefault", accessDelayDefault},
    {"Dialect", accessDialect},
};

struct LiveSetting {
    std::string_view name;
    int32_t LiveSettings::*field;
    ThreadState request;
    const char* logLine;

    void access(TQRSession& session, const char* value) const {
        RecogThreadContext* context = session.context;
        const auto stateLock = context ? std::unique_lock(context->stateLock) : std::unique_lock<std::mutex>();
        accessInteger(session.live.*field, value);
        if (!value) return;
        session.log(logLine, session.live.*field);
        if (context && context->requested == eTS_Run) context->requested = request;
    }
};

constexpr LiveSetting kLiveSettings[] = {
    {"Level", &LiveSettings::level, eTS_Gain, "%DSet Level to %d (10x value in slider)"},
    {"Timeout", &LiveSettings::timeoutSeconds, eTS_Timeout, "%DSet Timeout to %d sec"},
};

struct RecognizerSetting {
    std::string_view name;
    zynRecogConfig_t key;

    void access(TQRSession& session, const char* value) const {
        float current = 0;
        if (!zynRecogConfigGet(session.engine.get(), session.mainRecog.get(), key, &current)) return;
        show("%f", double{current});
        if (value) zynRecogConfigSet(session.engine.get(), session.mainRecog.get(), key, floatOf(value));
    }
};

constexpr RecognizerSetting kRecognizerSettings[] = {
    {"Lsilence", REC_LSILENCE},
    {"Tsilence", REC_TSILENCE},
    {"MaxRecord", REC_MAXREC},
    {"MinDuration", REC_MINDURATION},
    {"eSilenceT", REC_ESILENCET},
    {"eSpeechT", REC_ESPEECHT},
    {"shortTermMs", REC_SHORTTERMMS},
    {"longTermMs", REC_LONGTERMMS},
    {"Backoff", REC_BACKOFF},
    {"epqEnable", REC_EPQ_ENABLE},
    {"epqMin", REC_EPQ_MIN},
    {"SVadjustMethod", REC_SV_ADJUST_METHOD},
    {"SVadjust1", REC_SV_ADJUST1},
    {"SVadjust2", REC_SV_ADJUST2},
    {"SVadjust3", REC_SV_ADJUST3},
    {"SVadjust4", REC_SV_ADJUST4},
    {"paramAadjustMethod", REC_PARAMA_ADJUST_METHOD},
    {"paramAadjust1", REC_PARAMA_ADJUST1},
    {"paramAadjust2", REC_PARAMA_ADJUST2},
    {"paramAadjust3", REC_PARAMA_ADJUST3},
    {"paramAadjust4", REC_PARAMA_ADJUST4},
    {"useFeat", REC_USE_FEAT},
};

// Shows the current search's value. A new one is also kept in the session, for the searches to come.
struct SearchSetting {
    std::string_view name;
    zynSearchConfig_t key;
    float TQRSession::*field;
    bool reachesSearch = true;

    void access(TQRSession& session, const char* value) const {
        if (value) session.*field = floatOf(value);
        zynSearch* search = session.search.get();
        float current = 0;
        if (!search || !zynSearchConfigGet(session.engine.get(), session.mainRecog.get(), search, key, &current))
            return;
        show("%f", double{current});
        if (value && reachesSearch) session.configureSearch(search, key, session.*field);
    }
};

constexpr SearchSetting kSearchSettings[] = {
    {"Garbage", SCH_GARBAGE, &TQRSession::garbage},
    {"Any", SCH_ANY, &TQRSession::any},
    {"Nota", SCH_NOTA, &TQRSession::nota},
    {"Beam", SCH_BEAM, &TQRSession::beam},
    {"Pruning", SCH_PRUNING, &TQRSession::pruning},
    {"Longpen", SCH_LONGPEN, &TQRSession::longpen, /*reachesSearch=*/false},
};

// False for an unknown name.
bool accessSetting(TQRSession& session, std::string_view name, const char* value) {
    const auto accessAmong = [&](const auto& settings) {
        const auto* setting = findSetting(settings, name);
        if (setting) setting->access(session, value);
        return setting != nullptr;
    };
    return accessAmong(kSessionSettings) || accessAmong(kLiveSettings) || accessAmong(kRecognizerSettings) ||
           accessAmong(kSearchSettings);
}

}  // namespace

bool isLiveSetting(const char* name) { return findSetting(kLiveSettings, name) != nullptr; }

}  // namespace halvenmoor

using namespace halvenmoor;

const char* TQRSetSearchParam(TQRSession* session, const char* name, const char* value) {
    // The new value may be an answer of this very function.
    const std::string newValue = value ? value : "";
    if (value) value = newValue.c_str();
    valueText[0] = '\0';
    if (!session || !name) return valueText;

    if (!accessSetting(*session, name, value)) session->log("%WSetSearchParam: parameter: \"%s\" not recognized", name);
    if (session->debug && valueText[0] != '\0') {
        session->log(value ? "SetSearchParam \"%s\" : \"%s\" => \"%s\"" : "GetSearchParam \"%s\" : \"%s\"", name,
                     valueText, value);
    }
    return valueText;
}

const char* TQRGetSearchParam(TQRSession* session, const char* name) {
    return TQRSetSearchParam(session, name, nullptr);
}
