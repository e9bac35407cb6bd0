package com.brelm.halvenmoor;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * Days in the life of the service. In each round people talk while the application swaps the search, changes settings
 * and sometimes pauses; then somebody says the wake phrase and "turn on the lights", and both must be heard.
 *
 * <p>Arguments: the hours, the acoustic model, the pronunciation model, the wake phrase's search, the recordings of
 * the talk and of the request, and the pipe from which the daemon takes its audio.
 */
public final class ServiceSoak extends RecognizerNative {
    private static final int BYTES_PER_SECOND = 32000, WAVE_HEADER_BYTES = 44;
    private static final int ROUNDS_PER_PAUSE = 4;
    private static final int PATIENCE_SECONDS = 60;
    /** A pause throws away what the socket holds, which is less than this. It does not count as played. */
    private static final int SECONDS_LOST_IN_A_PAUSE = 8;
    /** The JVM and the allocator settle during this share of the run. */
    private static final double WARM_UP = 0.25;
    /** The allocator takes and returns memory in steps. In 72 hours, this is 70 bytes for each round. */
    private static final long ALLOWED_GROWTH_KIB = 256;

    private final BlockingQueue<String> heard = new LinkedBlockingQueue<>();
    private final ExecutorService player = Executors.newSingleThreadExecutor();
    private final OutputStream daemon;
    private final byte[] talk, request;
    private boolean confirmed;
    private long search;
    private int rounds, pauses;
    private double secondsPlayed;

    private ServiceSoak(String[] arguments) throws IOException {
        talk = samplesOf(arguments[4]);
        request = samplesOf(arguments[5]);
        daemon = new FileOutputStream(arguments[6]);
        require(recogInit() && recogLoad(arguments[1], arguments[2]), "the models do not load");
        require(recogLoadTrigger(bytesOf(arguments[1]), bytesOf(arguments[3])), "the wake phrase does not load");
        require(recogRun(), "the worker does not run");
    }

    @Override
    protected void onRecognizerEvent(char letter, long number) {
        heard.add(letter + " " + number);
        if (number == 1 && !confirmed) recogTrigger();
        confirmed = number == 1;
    }

    @Override
    protected void onRecognizerIntent(String text) {
        heard.add(text);
    }

    private void playUntil(double seconds) throws Exception {
        while (secondsPlayed < seconds) {
            ++rounds;
            Future<?> talking = play(talk);
            swapSearch();
            changeSettings();
            if (rounds % ROUNDS_PER_PAUSE == 0) pause();
            talking.get(PATIENCE_SECONDS, TimeUnit.SECONDS);

            play(request);
            for (String expected : List.of("a 1", "a 1", "lights_" + rounds, "a 0")) {
                String found = heard.poll(PATIENCE_SECONDS, TimeUnit.SECONDS);
                require(expected.equals(found), "expected " + expected + ", heard " + found);
            }
        }
    }

    private Future<?> play(byte[] audio) {
        secondsPlayed += (double) audio.length / BYTES_PER_SECOND;
        return player.submit(() -> {
            daemon.write(audio);
            return null;
        });
    }

    /** The command is reported with the number of the round, so an old search gives itself away. */
    private void swapSearch() {
        String[] commands = {"s:lights_" + rounds + ";turn on the lights", "play some music", "channel " + rounds};
        long next = recogCreateSearch(commands);
        require(recogStartSearch(next, search), "the search does not start");
        search = next;
    }

    private void changeSettings() {
        recogConfig("Level", Integer.toString(rounds % 100));
        recogConfig("Timeout", Integer.toString(4 + rounds % 2));
        recogConfigDefaults(new String[] {"Beam " + (180 + rounds % 41), "paramAadjust " + (rounds % 21 - 10)});
    }

    private void pause() {
        require(recogPause() && recogRun(), "the worker does not pause and go on");
        ++pauses;
        secondsPlayed -= SECONDS_LOST_IN_A_PAUSE;
    }

    private void require(boolean holds, String fault) {
        if (!holds) throw new IllegalStateException("round " + rounds + ": " + fault);
    }

    private void soak(double seconds) throws Exception {
        playUntil(seconds * WARM_UP);
        Footprint warm = new Footprint();
        playUntil(seconds);
        Footprint last = new Footprint();
        recogDestroy();

        System.out.printf("service: %.1f hours, %d searches, %d pauses; every wake phrase and command was heard%n",
                secondsPlayed / 3600, rounds, pauses);
        System.out.printf("service: memory %d -> %d KiB, descriptors %d -> %d%n",
                warm.memoryKib, last.memoryKib, warm.descriptors, last.descriptors);
        require(last.memoryKib <= warm.memoryKib + ALLOWED_GROWTH_KIB, "memory has grown");
        require(last.descriptors <= warm.descriptors, "descriptors have been left open");
    }

    /** Of the whole process. The memory is what is resident and belongs to no file. */
    private static final class Footprint {
        final int descriptors = Path.of("/proc/self/fd").toFile().list().length;
        final long memoryKib;

        Footprint() throws IOException {
            String status = Files.readString(Path.of("/proc/self/status"));
            memoryKib = Long.parseLong(status.replaceFirst("(?s).*RssAnon:\\s*(\\d+).*", "$1"));
        }
    }

    private static byte[] bytesOf(String path) throws IOException {
        return Files.readAllBytes(Path.of(path));
    }

    private static byte[] samplesOf(String wavePath) throws IOException {
        byte[] file = bytesOf(wavePath);
        return Arrays.copyOfRange(file, WAVE_HEADER_BYTES, file.length);
    }

    /** Exits outright, since the worker and the player would keep a failed run alive. */
    public static void main(String[] arguments) {
        try {
            new ServiceSoak(arguments).soak(Double.parseDouble(arguments[0]) * 3600);
        } catch (Exception failure) {
            System.out.println("service: " + failure);
            System.exit(1);
        }
        System.exit(0);
    }
}
