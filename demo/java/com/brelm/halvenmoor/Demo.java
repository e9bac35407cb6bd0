package com.brelm.halvenmoor;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * An application in small: waits for the wake phrase, takes commands, and prints each callback.
 *
 * <p>Arguments: the acoustic model, the pronunciation model, the wake phrase's search, and then the commands. It
 * listens until its standard input ends.
 */
public final class Demo extends RecognizerNative {
    private boolean confirmed;

    @Override
    protected void onRecognizerEvent(char letter, long number) {
        System.out.println("event " + letter + " " + number);
        if (letter != 'a') return;
        if (number == 1 && !confirmed) recogTrigger();
        confirmed = number == 1;
    }

    @Override
    protected void onRecognizerIntent(String text) {
        System.out.println("intent " + text);
    }

    private void listen(String acousticModel, String pronunciationModel, String wakeSearch, String[] commands)
            throws IOException {
        require(recogInit(), "start the service");
        require(recogLoad(acousticModel, pronunciationModel), "load the models");
        require(recogLoadTrigger(Files.readAllBytes(Path.of(acousticModel)), Files.readAllBytes(Path.of(wakeSearch))),
                "load the wake phrase");
        recogConfig("Timeout", "5");
        require(recogStartSearch(recogCreateSearch(commands), 0), "build a search for the commands");

        // A device's daemon streams until it is told to stop, and so does the stand-in that scripts/demo starts. It
        // closes standard input once its recording is over; pausing then stops the stream as an application would.
        require(recogRun(), "listen");
        while (System.in.read() != -1) continue;
        require(recogPause(), "stop listening");
        recogDestroy();
    }

    private static void require(boolean succeeded, String step) {
        if (succeeded) return;
        System.out.println("Could not " + step + ".");
        System.exit(1);
    }

    public static void main(String[] arguments) throws IOException {
        String[] commands = Arrays.copyOfRange(arguments, 3, arguments.length);
        new Demo().listen(arguments[0], arguments[1], arguments[2], commands);
    }
}
