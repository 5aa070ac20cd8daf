package pralvio.test;

/**
 * Stands in for the host application's helper class in the Java bridge test: its static
 * methods write down what the native side sent, and the test reads it back.
 */
public final class BridgeProbe {
    private static final StringBuilder calls = new StringBuilder();

    private BridgeProbe() {}

    public static synchronized void onNativeTrackCurrentScreen(String screenName) {
        calls.append("screen[").append(screenName).append("]\n");
    }

    public static synchronized void onNativeTrackEvent(String category, String action) {
        calls.append("event[").append(category).append("|").append(action).append("]\n");
    }

    public static synchronized int length(String text) {
        calls.append("length[").append(text).append("]\n");
        return text.length();
    }

    public static synchronized String echo(String text) {
        calls.append("echo[").append(text).append("]\n");
        return text;
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static synchronized String takeCalls() {
        String out = calls.toString();
        calls.setLength(0);
        return out;
    }
}
