#include "jni/bridge/natives.h"

#include "jni/bridge/java_values.h"
#include "jni/bridge/native_call.h"
#include "jni/phrases/phrase_list.h"
#include "jni/settings/setting_line.h"
#include "jni/settings/settings.h"
#include "jni/worker/control.h"

using namespace halvenmoor;

namespace {

// Parks the worker, once, when the first setting comes up that needs it.
class SettingsAccess {
public:
    SettingsAccess(const NativeCall& call, const char* nativeName) : call_(call), nativeName_(nativeName) {}

    // False if the setting is out of this thread's reach.
    bool prepareFor(const char* name) {
        if (parked_ || isLiveSetting(name)) return true;
        if (call_.mayWait(nativeName_)) parked_.emplace(call_.context());
        return parked_.has_value();
    }

private:
    const NativeCall& call_;
    const char* nativeName_;
    std::optional<ParkedWorker> parked_;
};

// `build` takes the session, the phrases and their count.
template <class Build>
jlong createSearch(JNIEnv& env, jobject self, const char* nativeName, const std::vector<JavaText>& phrases,
                   Build build) {
    const NativeCall call(env, self);
    if (!call.session() || !call.mayWait(nativeName)) return 0;
    const ParkedWorker parked(call.context());
    zynSearch* search = build(call.session(), textsOrNulls(phrases).data(), static_cast<int>(phrases.size()));
    if (!search) call.session()->log("%W%s returning null", nativeName);
    return call.context().searches.add(search);
}

}  // namespace

jboolean RECOGNIZER_NATIVE(recogInit)(JNIEnv* env, jobject self) { return createContext(*env, self); }

void RECOGNIZER_NATIVE(recogDestroy)(JNIEnv* env, jobject self) { destroyContext(*env, self); }

jboolean RECOGNIZER_NATIVE(recogLoad)(JNIEnv* env, jobject self, jstring modelPath, jstring pronunPath) {
    const NativeCall call(*env, self);
    const JavaText model = copyText(*env, modelPath);
    if (!model || !call.mayWait("recogLoad")) return false;
    replaceSession(call.context(), model->c_str(), textOrNull(copyText(*env, pronunPath)));
    return call.session() != nullptr;
}

jboolean RECOGNIZER_NATIVE(recogLoadTrigger)(JNIEnv* env, jobject self, jbyteArray net, jbyteArray search) {
    const NativeCall call(*env, self);
    if (!net || !search || !call.session() || !call.mayWait("recogLoadTrigger")) return false;
    const std::vector<jbyte> netImage = copyBytes(*env, net), searchImage = copyBytes(*env, search);
    const ParkedWorker parked(call.context());
    return TQRCreateTriggerRecognizer(call.session(), netImage.data(), netImage.size(), searchImage.data(),
                                      searchImage.size()) != 0;
}

jboolean RECOGNIZER_NATIVE(recogUnload)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    if (!call.mayWait("recogUnload")) return false;
    replaceSession(call.context(), nullptr, nullptr);
    return true;
}

jstring RECOGNIZER_NATIVE(recogConfig)(JNIEnv* env, jobject self, jstring name, jstring value) {
    const NativeCall call(*env, self);
    if (!call.hasContext()) return nullptr;
    const JavaText setting = copyText(*env, name);
    SettingsAccess access(call, "recogConfig");
    if (!setting || !call.session() || !access.prepareFor(setting->c_str())) return env->NewStringUTF("");
    return env->NewStringUTF(TQRSetSearchParam(call.session(), setting->c_str(), textOrNull(copyText(*env, value))));
}

jboolean RECOGNIZER_NATIVE(recogConfigDefaults)(JNIEnv* env, jobject self, jobjectArray lines) {
    const NativeCall call(*env, self);
    if (!call.session()) return false;

    // All or nothing: no line is applied until each is known to be within reach.
    SettingsAccess access(call, "recogConfigDefaults");
    std::vector<SettingLine> settings;
    for (const JavaText& line : copyTexts(*env, lines)) {
        std::optional<SettingLine> setting = line ? parseSettingLine(*line) : std::nullopt;
        if (!setting) continue;
        if (!access.prepareFor(setting->name.c_str())) return false;
        settings.push_back(std::move(*setting));
    }
    for (const auto& [name, value] : settings) {
        const char* previous = TQRSetSearchParam(call.session(), name.c_str(), value.c_str());
        if (*previous) {
            jnilog("%DSet recognizer parameter \"%s\" to \"%s\" (was \"%s\")", name.c_str(), value.c_str(), previous);
        }
    }
    return !settings.empty();
}

jboolean RECOGNIZER_NATIVE(recogRecordsWithHal)(JNIEnv*, jobject) { return false; }

jboolean RECOGNIZER_NATIVE(recogIsDebugMode)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    return call.session() && call.session()->debug;
}

jlong RECOGNIZER_NATIVE(recogCreateSearch)(JNIEnv* env, jobject self, jobjectArray phrases) {
    if (!phrases) return 0;
    return createSearch(*env, self, "recogCreateSearch", copyTexts(*env, phrases), TQRCreateSearchFromPhraseList);
}

jlong RECOGNIZER_NATIVE(recogCreateSubstitutionSearch)(JNIEnv* env, jobject self, jobjectArray phrases,
                                                       jobjectArray substitutions) {
    if (!phrases || !substitutions) return 0;
    std::vector<JavaText> replacements = copyTexts(*env, substitutions);
    const auto build = [&](TQRSession* session, const char* const* texts, int count) {
        replacements.resize(static_cast<size_t>(count));
        return TQRCreateSubstitutionSearchFromPhraseList(session, texts, count, textsOrNulls(replacements).data());
    };
    return createSearch(*env, self, "recogCreateSubstitutionSearch", copyTexts(*env, phrases), build);
}

jboolean RECOGNIZER_NATIVE(recogStartSearch)(JNIEnv* env, jobject self, jlong newSearch, jlong oldSearch) {
    const NativeCall call(*env, self);
    if (!call.mayWait("recogStartSearch")) return false;
    SearchHandles& searches = call.context().searches;
    zynSearch* search = searches.findUsable(newSearch);
    if (!search) return false;

    const ParkedWorker parked(call.context());
    if (!TQRStartSearch(call.session(), search)) return false;
    // While paused the old search stays Java's, and applications count on that.
    if (parked.wasRunning() && oldSearch != newSearch) searches.destroy(call.session(), oldSearch);
    return true;
}

void RECOGNIZER_NATIVE(recogDestroySearch)(JNIEnv* env, jobject self, jlong search) {
    const NativeCall call(*env, self);
    if (!call.mayWait("recogDestroySearch")) return;
    const ParkedWorker parked(call.context());
    call.context().searches.destroy(call.session(), search);
}

jboolean RECOGNIZER_NATIVE(recogRun)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    return call.mayWait("recogRun") && requestRun(call.context());
}

jboolean RECOGNIZER_NATIVE(recogPause)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    return call.hasContext() && requestPause(call.context());
}

void RECOGNIZER_NATIVE(recogTrigger)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    if (call.hasContext()) requestOnce(call.context(), eTS_Trigger);
}

jboolean RECOGNIZER_NATIVE(recogSleep)(JNIEnv* env, jobject self) {
    const NativeCall call(*env, self);
    return call.hasContext() && requestOnce(call.context(), eTS_Sleep);
}
