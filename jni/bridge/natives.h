// The native methods of com.brelm.halvenmoor.RecognizerNative, which the VM finds by their names.
// The Java class in demo/ documents them.
#pragma once

#include <jni.h>

#include "zyn/api.h"

#define RECOGNIZER_NATIVE(name) Java_com_brelm_halvenmoor_RecognizerNative_##name

ZYN_API jboolean RECOGNIZER_NATIVE(recogInit)(JNIEnv* env, jobject self);
ZYN_API void RECOGNIZER_NATIVE(recogDestroy)(JNIEnv* env, jobject self);

ZYN_API jboolean RECOGNIZER_NATIVE(recogLoad)(JNIEnv* env, jobject self, jstring modelPath, jstring pronunPath);
ZYN_API jboolean RECOGNIZER_NATIVE(recogLoadTrigger)(JNIEnv* env, jobject self, jbyteArray net, jbyteArray search);
ZYN_API jboolean RECOGNIZER_NATIVE(recogUnload)(JNIEnv* env, jobject self);

ZYN_API jstring RECOGNIZER_NATIVE(recogConfig)(JNIEnv* env, jobject self, jstring name, jstring value);
ZYN_API jboolean RECOGNIZER_NATIVE(recogConfigDefaults)(JNIEnv* env, jobject self, jobjectArray lines);
ZYN_API jboolean RECOGNIZER_NATIVE(recogRecordsWithHal)(JNIEnv* env, jobject self);
ZYN_API jboolean RECOGNIZER_NATIVE(recogIsDebugMode)(JNIEnv* env, jobject self);

ZYN_API jlong RECOGNIZER_NATIVE(recogCreateSearch)(JNIEnv* env, jobject self, jobjectArray phrases);
ZYN_API jlong RECOGNIZER_NATIVE(recogCreateSubstitutionSearch)(JNIEnv* env, jobject self, jobjectArray phrases,
                                                               jobjectArray substitutions);
ZYN_API jboolean RECOGNIZER_NATIVE(recogStartSearch)(JNIEnv* env, jobject self, jlong newSearch, jlong oldSearch);
ZYN_API void RECOGNIZER_NATIVE(recogDestroySearch)(JNIEnv* env, jobject self, jlong search);

ZYN_API jboolean RECOGNIZER_NATIVE(recogRun)(JNIEnv* env, jobject self);
ZYN_API jboolean RECOGNIZER_NATIVE(recogPause)(JNIEnv* env, jobject self);
ZYN_API void RECOGNIZER_NATIVE(recogTrigger)(JNIEnv* env, jobject self);
ZYN_API jboolean RECOGNIZER_NATIVE(recogSleep)(JNIEnv* env, jobject self);
