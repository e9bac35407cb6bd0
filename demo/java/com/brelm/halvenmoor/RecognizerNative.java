package com.brelm.halvenmoor;

/**
 * The Java side of libhalvenmoor. A worker thread listens to the audio daemon and calls the two callbacks.
 *
 * <p>A process can have one worker. Methods may be called from any thread, and report failure as false, 0 or an empty
 * text, with the reason in the log.
 *
 * <p><b>Commands</b> reach {@link #onRecognizerIntent} only inside a command window, which the event ('a', 1) opens
 * and ('a', 0) closes. It opens for {@link #recogTrigger}, or for a phrase whose substitution is "&amp;a1". A wake
 * phrase from {@link #recogLoadTrigger} sends ('a', 1) as well, but lets no command through until it is confirmed with
 * recogTrigger. That sends a second ('a', 1), which must not be confirmed again.
 *
 * <p><b>Inside a callback</b> only recogTrigger, recogSleep, recogPause, recogIsDebugMode and the settings "Level" and
 * "Timeout" work. Other threads' calls wait for a callback to return, so it must not wait for those threads.
 */
public abstract class RecognizerNative {
    static {
        System.loadLibrary("halvenmoor");
    }

    /** The library's own. */
    private volatile long mHandle;

    /** A result that reads '&amp;', a letter and a number. Called on the worker thread. */
    protected abstract void onRecognizerEvent(char letter, long number);

    /** A command's substitution, or else its phrase with '_' for blanks. Called on the worker thread. */
    protected abstract void onRecognizerIntent(String text);

    /** Starts the worker, paused. False if this object has been initialised already. */
    public native boolean recogInit();

    /** Ends the worker and frees everything. No other thread may be calling this object meanwhile. */
    public native void recogDestroy();

    /**
     * Pauses, and starts afresh with these model files: settings, wake phrase and current search are gone, and other
     * searches can only be destroyed. A failure ends the worker, as recogUnload does.
     */
    public native boolean recogLoad(String acousticModelPath, String pronunciationModelPath);

    /** Adds a recogniser for the wake phrase, from the bytes of an acoustic model and of a search built for it. */
    public native boolean recogLoadTrigger(byte[] acousticModel, byte[] search);

    /** Frees the models and ends the worker. Only recogDestroy and recogInit make a new one. */
    public native boolean recogUnload();

    /** Returns a setting's value, and then changes it unless the new value is null. */
    public native String recogConfig(String name, String value);

    /** Applies lines such as "Beam: 300 # a comment". True if any of them had a name and a value. */
    public native boolean recogConfigDefaults(String[] lines);

    /** Always false: the audio comes from the daemon. */
    public native boolean recogRecordsWithHal();

    /** Whether "/sdcard/ZYN.srch" existed when the last search was built. */
    public native boolean recogIsDebugMode();

    /**
     * Builds a search for the phrases and returns its handle. A list that fails is shortened until it does not.
     *
     * <p>A phrase may have options in front and a pronunciation behind: "a:-200; s:greeting; hi there{h aI D E r}".
     */
    public native long recogCreateSearch(String[] phrases);

    /** Builds a search that reports each phrase as its substitution, where that is not null. */
    public native long recogCreateSubstitutionSearch(String[] phrases, String[] substitutions);

    /** Listens for the new search from now on. While running, and only then, success also destroys the old one. */
    public native boolean recogStartSearch(long newSearch, long oldSearch);

    /** Not needed for the current search, which goes with its models. */
    public native void recogDestroySearch(long search);

    /** True if the worker is to listen. False for good once it has ended, as it does when the daemon fails. */
    public native boolean recogRun();

    /** Stops listening, and waits up to about a second for the audio stream to be closed. */
    public native boolean recogPause();

    /** While running, acts as if the wake phrase had been heard, or confirms one that was. */
    public native void recogTrigger();

    /** While running, closes the command window. */
    public native boolean recogSleep();
}
