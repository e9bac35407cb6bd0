package com.brelm.halvenmoor;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;

/**
 * The library in a real JVM. Each time that it listens, the daemon plays: "play some music", "hello computer", "turn on
 * the lights", "play some music", and six quiet seconds.
 */
public final class ServiceTest {
    private static final String WAKE_PHRASE = "hello computer";
    private static final String[] COMMANDS = {"s:lights_on;turn on the lights", "play some music", "what time is it"};

    private static String acousticModel, pronunciationModel, wakeSearch;
    private static int failures;

    private static class Recognizer extends RecognizerNative {
        final List<String> heard = Collections.synchronizedList(new ArrayList<>());

        Recognizer() {
            expect(true, recogInit());
            expect(true, recogLoad(acousticModel, pronunciationModel));
            expect(true, recogConfigDefaults(new String[] {"Timeout = 5 # seconds", null}));
        }

        void afterCallback() {}

        @Override
        protected void onRecognizerEvent(char letter, long number) {
            heard.add(letter + " " + number);
            afterCallback();
        }

        @Override
        protected void onRecognizerIntent(String text) {
            heard.add(text);
            afterCallback();
        }

        List<String> listenWithTrigger() throws Exception {
            byte[] model = Files.readAllBytes(Path.of(acousticModel));
            expect(true, recogLoadTrigger(model, Files.readAllBytes(Path.of(wakeSearch))));
            return listen(recogCreateSearch(COMMANDS));
        }

        List<String> listen(long search) throws InterruptedException {
            expect(true, recogStartSearch(search, 0));
            while (recogRun()) Thread.sleep(10);
            recogDestroy();
            return heard;
        }
    }

    private static void expect(Object expected, Object actual) {
        if (Objects.equals(expected, actual)) return;
        ++failures;
        new AssertionError("expected " + expected + ", found " + actual).printStackTrace();
    }

    private static void aConfirmedWakePhraseLetsCommandsThrough() throws Exception {
        Recognizer confirming = new Recognizer() {
            @Override
            void afterCallback() {
                if (heard.size() == 1) recogTrigger();
            }
        };
        expect(List.of("a 1", "a 1", "lights_on", "play_some_music", "a 0"), confirming.listenWithTrigger());
    }

    private static void anUnconfirmedOneDoesNot() throws Exception {
        expect(List.of("a 1", "a 0"), new Recognizer().listenWithTrigger());
    }

    private static void theMainSearchWakesTooAndCallbacksMayThrow() throws Exception {
        Recognizer throwing = new Recognizer() {
            @Override
            void afterCallback() {
                recogDestroy();
                throw new IllegalStateException("thrown on purpose");
            }
        };
        // Two bytes, then three each: a cut at 255 bytes would split a note.
        String music = "é" + "♪".repeat(100);
        long search = throwing.recogCreateSubstitutionSearch(
                new String[] {WAKE_PHRASE, "turn on the lights", "play some music", "what time is it"},
                new String[] {"&a1", "💡", music});
        expect(List.of("a 1", "💡", music.substring(0, 85), "a 0"), throwing.listen(search));
    }

    private static void aLongListNeedsFewReferences() {
        String[] phrases = new String[1000];
        for (int number = 0; number < phrases.length; ++number) phrases[number] = "channel " + number;
        Recognizer recognizer = new Recognizer();
        long search = recognizer.recogCreateSubstitutionSearch(phrases, new String[0]);
        expect(true, recognizer.recogStartSearch(search, 0));
        recognizer.recogDestroySearch(search);
        expect(false, recognizer.recogStartSearch(search, 0));
        recognizer.recogDestroy();
    }

    private static void nullIsRefused() {
        Recognizer recognizer = new Recognizer();
        expect(0L, recognizer.recogCreateSearch(null));
        expect(0L, recognizer.recogCreateSubstitutionSearch(COMMANDS, null));
        expect(false, recognizer.recogLoadTrigger(null, new byte[0]));
        expect(false, recognizer.recogConfigDefaults(null));
        expect(false, recognizer.recogLoad(null, null));
        expect("", recognizer.recogConfig(null, null));
        expect("5", recognizer.recogConfig("Timeout", null));

        expect(false, recognizer.recogRecordsWithHal() || recognizer.recogIsDebugMode() || recognizer.recogSleep());
        expect(true, recognizer.recogPause() && recognizer.recogUnload());
        recognizer.recogDestroy();
        expect(null, recognizer.recogConfig("Timeout", null));
    }

    public static void main(String[] arguments) throws Exception {
        acousticModel = arguments[0];
        pronunciationModel = arguments[1];
        wakeSearch = arguments[2];

        aConfirmedWakePhraseLetsCommandsThrough();
        anUnconfirmedOneDoesNot();
        theMainSearchWakesTooAndCallbacksMayThrow();
        aLongListNeedsFewReferences();
        nullIsRefused();
        System.exit(failures == 0 ? 0 : 1);
    }
}
