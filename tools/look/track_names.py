"""The track names of a Cam_Tracks.txt source, in their order (the index a trace gives)."""


def track_names(path):
    names = []
    with open(path) as source:
        for line in source:
            words = line.split("#")[0].split()
            if len(words) >= 2 and words[0] == "track":
                names.append(words[1])
    return names
