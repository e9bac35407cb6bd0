// Someone else's Java program, compiled against the installed jar: it starts the library's worker and ends it.
public final class Listener extends com.brelm.halvenmoor.RecognizerNative {
    @Override
    protected void onRecognizerEvent(char letter, long number) {}

    @Override
    protected void onRecognizerIntent(String text) {}

    public static void main(String[] arguments) {
        Listener listener = new Listener();
        if (!listener.recogInit()) System.exit(1);
        listener.recogDestroy();
        System.out.println("loaded");
    }
}
